// Splits template text into tokens for the compiler.
#pragma once

#include "template/TemplateVocabulary.h"

enum TemplateTokenKind : int {
  kTokenUnrecognised = 0,
  kTokenEnd = 1,
  kTokenKeyword = 2,
  kTokenSymbol = 3,
  kTokenString = 4,
  kTokenConstant = 5,
  kTokenIdentifier = 6,
};

class CTemplateLexer {
 public:
  static constexpr int kTextSize = 256;  // token text: at most 255 characters and a NUL

  explicit CTemplateLexer(const CTemplateVocabulary* vocabulary) : m_vocabulary(vocabulary) {}

  // Starts over on `length` characters of text (the text need not end in a NUL).
  void Start(const char* text, int length);
  // Reads the next token; at the end of the text it stays there.
  int NextToken();

  int Kind() const { return m_kind; }
  int KeywordIndex() const { return m_keyword; }
  int SymbolId() const { return m_symbol; }
  int ConstantValue() const { return m_constant; }
  const char* Text() const { return m_text; }
  bool IsSymbol(int id) const { return m_kind == kTokenSymbol && m_symbol == id; }

  // Where the lexer stands, for error line numbers.
  const char* Position() const { return m_cursor; }

 private:
  void SkipBlanksAndComments();
  int ReadWord();
  int ReadString();

  const CTemplateVocabulary* m_vocabulary;
  const char* m_cursor = nullptr;
  int m_remaining = 0;
  char m_text[kTextSize] = {};
  int m_kind = kTokenUnrecognised;
  int m_keyword = -1;
  int m_symbol = -1;
  int m_constant = 0;
};
