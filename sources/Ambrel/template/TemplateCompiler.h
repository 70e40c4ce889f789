// Compiles weather-template text into a node tree.
//
// The compiler owns every node of the program it built: the tree stays valid until the next
// Compile or until the compiler is destroyed. Bad input never throws: it yields an error code
// (GetErrorText gives its text) and the line the lexer had reached.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <win/types.h>

#include "template/TemplateLexer.h"
#include "template/TemplateNode.h"
#include "template/TemplateVocabulary.h"

enum TemplateCompileError : int {
  kCompileSucceeded = 0,
  kErrorNoVocabulary = 1,
  kErrorUnrecognizedSymbol = 2,
  kErrorStatementExpected = 3,
  kErrorOpenBraceExpected = 4,
  kErrorCloseBraceExpected = 5,
  kErrorOpenParenExpected = 6,
  kErrorCloseParenExpected = 7,
  kErrorOpenBracketExpected = 8,
  kErrorCloseBracketExpected = 9,
  kErrorBooleanExpected = 10,
  kErrorStringExpected = 11,
  kErrorIdentifierExpected = 12,
  kErrorUndeclaredIdentifier = 13,
  kErrorCommaExpected = 14,
  kErrorInExpression = 15,
};

class CTemplateCompiler {
 public:
  // Statements, parentheses and operator chains nest at most this deep. Real templates stay far
  // below; the bound keeps a hostile template from exhausting the stack of the parser or of the
  // interpreter that walks the tree.
  static constexpr int kMaxNesting = 200;

  explicit CTemplateCompiler(const CTemplateVocabulary* vocabulary);
  ~CTemplateCompiler();
  CTemplateCompiler(const CTemplateCompiler&) = delete;
  CTemplateCompiler& operator=(const CTemplateCompiler&) = delete;

  // Compiles `length` characters of text. Returns 0 and the program in *root, or an error code
  // with *root null and, when errorLine is given, the 1-based line the lexer stood on.
  int Compile(const char* text, int length, CTemplateNode** root, int* errorLine);

  static const WCHAR* GetErrorText(int code);

 private:
  class Parser;

  void DeleteNodes();

  const CTemplateVocabulary* m_vocabulary;
  CTemplateLexer m_lexer;
  std::vector<std::unique_ptr<CTemplateNode>> m_nodes;
};
