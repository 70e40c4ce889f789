// The words of the weather-template language: constants, statement keywords with their argument
// rules, operators and symbols. Built once and shared by every compile.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "template/TemplateNameMap.h"

// Variable types a keyword declares (also the values kept in block scopes).
enum TemplateVariableType : int {
  kTemplateNoType = 0,
  kTemplateStringType = 2,
  kTemplateMapType = 3,
  kTemplatePointerType = 4,
};

// What a keyword argument must be.
enum TemplateArgumentKind : int {
  kTemplateArgBoolean = 1,
  kTemplateArgExpression = 2,
  kTemplateArgIdentifier = 4,
};

// Symbol ids; 9 to 18 double as operator ids.
enum TemplateSymbolId : int {
  kSymbolComma = 0,
  kSymbolOpenParen = 1,
  kSymbolCloseParen = 2,
  kSymbolOpenBrace = 3,
  kSymbolCloseBrace = 4,
  kSymbolAssign = 5,
  kSymbolSemicolon = 6,
  kSymbolOpenBracket = 7,
  kSymbolCloseBracket = 8,
  kOperatorConcat = 9,
  kOperatorNot = 10,
  kOperatorEqual = 11,
  kOperatorNotEqual = 12,
  kOperatorLess = 13,
  kOperatorGreater = 14,
  kOperatorGreaterEqual = 15,
  kOperatorLessEqual = 16,
  kOperatorAnd = 17,
  kOperatorOr = 18,
};

// Keyword indices, in the vocabulary's order.
enum TemplateKeywordIndex : int {
  kKeywordMain = 0,
  kKeywordPointer,
  kKeywordBeginVar,
  kKeywordEndVar,
  kKeywordGoStart,
  kKeywordSelectArea,
  kKeywordSkipToTextBetweenTags,
  kKeywordSkipTags,
  kKeywordSkipToTags,
  kKeywordMap,
  kKeywordKeyValue,
  kKeywordWhile,
  kKeywordSkipToText,
  kKeywordGetFileName,
  kKeywordString,
  kKeywordSkipChars,
  kKeywordSkipToChars,
  kKeywordAddDay,
  kKeywordIf,
  kKeywordOpenUrl,
  kKeywordAddToday,
  kKeywordIsToday,
  kKeywordGetDay,
  kKeywordDebugLog,
  kKeywordFormParam,
  kKeywordGetDayOfMonth,
  kKeywordLocase,
  kKeywordUpcase,
  kTemplateKeywordCount,
};

struct CTemplateOperator {
  int id;
  int arity;  // 1 prefix, 2 infix
  int level;  // 0 binds loosest
};

struct CTemplateKeyword {
  static constexpr int kValueKeyword = 2;

  int index = 0;
  int loop = 0;
  int body = 0;
  int declares = kTemplateNoType;
  int value = 0;  // kValueKeyword: may stand as an operand
  std::vector<int> arguments;  // TemplateArgumentKind, in order
};

class CTemplateVocabulary {
 public:
  static constexpr int kHighestLevel = 4;

  CTemplateVocabulary() = default;
  virtual ~CTemplateVocabulary();
  CTemplateVocabulary(const CTemplateVocabulary&) = delete;
  CTemplateVocabulary& operator=(const CTemplateVocabulary&) = delete;

  virtual void Build();
  // The symbol at *cursor (two characters tried before one), advancing cursor and count past it;
  // -1 when none.
  virtual int MatchSymbol(const char** cursor, int* count) const;

  bool LookupConstant(std::string_view name, int* value) const;
  bool LookupKeyword(std::string_view name, int* index) const;
  const CTemplateOperator* Operator(int id) const;
  const CTemplateKeyword* Keyword(int index) const;

 private:
  TemplateNameMap<int> m_constants;
  TemplateNameMap<int> m_keywords;
  std::map<int, CTemplateOperator> m_operators;
  std::map<int, CTemplateKeyword> m_keywordEntries;
};

// The spelling of a keyword index (for traces and diagnostics); "" outside the table.
const char* TemplateKeywordName(int index);
