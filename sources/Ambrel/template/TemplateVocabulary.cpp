/*
 * Holds the template language's fixed word lists as tables and turns them into lookup maps. Build
 * fills name maps for constants and keywords, and id maps for operators and keyword entries,
 * joining each keyword's traits and argument rules. The lexer calls MatchSymbol, LookupConstant
 * and LookupKeyword, while Operator and Keyword hand out pointers into the maps. Those pointers
 * stay valid only until Build runs again, since it clears every map first.
 */
#include "template/TemplateVocabulary.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace {

// A name's position here is its keyword index, so this list follows the order of
// TemplateKeywordIndex, as kKeywordTraits does.
const char* const kKeywordNames[kTemplateKeywordCount] = {
    "main",          "pointer",  "begin_var",   "end_var",   "go_start",
    "select_area",   "skip_to_text_between_tags", "skip_tags", "skip_to_tags",
    "map",           "key_value", "while",      "skip_to_text", "get_file_name",
    "string",        "skip_chars", "skip_to_chars", "add_day", "if",
    "open_url",      "add_today", "is_today",   "get_day",   "debug_log",
    "form_param",    "get_day_of_month", "locase", "upcase",
};

struct ConstantName {
  const char* name;
  int value;
};
const ConstantName kConstantNames[] = {{"false", 0}, {"true", 1}};

// Per-keyword traits copied into CTemplateKeyword. Only while has loop set, declares is the
// variable type the keyword introduces, and V marks keywords that may stand as an operand.
struct KeywordTraits {
  int loop;
  int body;
  int declares;
  int value;
};
constexpr int V = CTemplateKeyword::kValueKeyword;
const KeywordTraits kKeywordTraits[kTemplateKeywordCount] = {
    {0, 1, kTemplateNoType, 0},       // main
    {0, 1, kTemplatePointerType, 0},  // pointer
    {0, 0, kTemplateNoType, 0},       // begin_var
    {0, 0, kTemplateNoType, V},       // end_var
    {0, 0, kTemplateNoType, 0},       // go_start
    {0, 0, kTemplateNoType, 0},       // select_area
    {0, 0, kTemplateNoType, V},       // skip_to_text_between_tags
    {0, 0, kTemplateNoType, 0},       // skip_tags
    {0, 0, kTemplateNoType, 0},       // skip_to_tags
    {0, 1, kTemplateMapType, 0},      // map
    {0, 0, kTemplateNoType, 0},       // key_value
    {1, 1, kTemplateNoType, 0},       // while
    {0, 0, kTemplateNoType, 0},       // skip_to_text
    {0, 0, kTemplateNoType, V},       // get_file_name
    {0, 0, kTemplateStringType, 0},   // string
    {0, 0, kTemplateNoType, 0},       // skip_chars
    {0, 0, kTemplateNoType, 0},       // skip_to_chars
    {0, 0, kTemplateNoType, 0},       // add_day
    {0, 1, kTemplateNoType, 0},       // if
    {0, 0, kTemplateNoType, 0},       // open_url
    {0, 0, kTemplateNoType, 0},       // add_today
    {0, 0, kTemplateNoType, V},       // is_today
    {0, 0, kTemplateNoType, V},       // get_day
    {0, 0, kTemplateNoType, 0},       // debug_log
    {0, 0, kTemplateNoType, 0},       // form_param
    {0, 0, kTemplateNoType, V},       // get_day_of_month
    {0, 0, kTemplateNoType, V},       // locase
    {0, 0, kTemplateNoType, V},       // upcase
};

// Rules are appended to their keyword's argument list in table order, so repeated entries mean
// several arguments. select_area takes two identifiers, and skip_to_text_between_tags takes an
// expression then a Boolean. A keyword with no entry takes no arguments.
struct ArgumentRule {
  int keyword;
  int kind;
};
constexpr int E = kTemplateArgExpression;
const ArgumentRule kArgumentRules[] = {
    {kKeywordSelectArea, kTemplateArgIdentifier},  {kKeywordSelectArea, kTemplateArgIdentifier},
    {kKeywordSkipToTextBetweenTags, E},            {kKeywordSkipToTextBetweenTags, kTemplateArgBoolean},
    {kKeywordKeyValue, E},                         {kKeywordKeyValue, E},
    {kKeywordWhile, E},
    {kKeywordSkipToText, E},                       {kKeywordSkipToText, kTemplateArgBoolean},
    {kKeywordGetFileName, E},
    {kKeywordSkipChars, E},
    {kKeywordSkipToChars, E},
    {kKeywordIf, E},
    {kKeywordOpenUrl, E},                          {kKeywordOpenUrl, E},
    {kKeywordIsToday, E},
    {kKeywordGetDay, E},
    {kKeywordFormParam, E},                        {kKeywordFormParam, E},
    {kKeywordGetDayOfMonth, E},
    {kKeywordLocase, E},
    {kKeywordUpcase, E},
};

// Each entry is id, arity and binding level. Or binds loosest at 0, and at 1, every comparison at
// 2, concatenation at 3, and prefix not at 4, which is kHighestLevel.
const CTemplateOperator kOperators[] = {
    {kOperatorOr, 2, 0},           {kOperatorAnd, 2, 1},          {kOperatorEqual, 2, 2},
    {kOperatorNotEqual, 2, 2},     {kOperatorLess, 2, 2},         {kOperatorGreater, 2, 2},
    {kOperatorGreaterEqual, 2, 2}, {kOperatorLessEqual, 2, 2},    {kOperatorConcat, 2, 3},
    {kOperatorNot, 1, 4},
};

struct Symbol {
  const char* text;
  int id;
};
// Tried before the single characters so that "==" or "<=" is one token, not '=' or '<' followed by
// '='.
const Symbol kTwoCharSymbols[] = {
    {"==", kOperatorEqual}, {"!=", kOperatorNotEqual},     {">=", kOperatorGreaterEqual},
    {"<=", kOperatorLessEqual}, {"&&", kOperatorAnd},       {"||", kOperatorOr},
};
// '~' and '$' are other spellings of equality and inequality, while '=' alone is assignment.
const Symbol kOneCharSymbols[] = {
    {",", kSymbolComma},     {"(", kSymbolOpenParen},    {")", kSymbolCloseParen},
    {"{", kSymbolOpenBrace}, {"}", kSymbolCloseBrace},   {"=", kSymbolAssign},
    {";", kSymbolSemicolon}, {"[", kSymbolOpenBracket},  {"]", kSymbolCloseBracket},
    {"+", kOperatorConcat},  {"!", kOperatorNot},        {"~", kOperatorEqual},
    {"$", kOperatorNotEqual}, {"<", kOperatorLess},      {">", kOperatorGreater},
};

}  // namespace

CTemplateVocabulary::~CTemplateVocabulary() = default;

// Clearing first lets Build run again without keeping old entries.
void CTemplateVocabulary::Build() {
  m_constants.clear();
  m_keywords.clear();
  m_operators.clear();
  m_keywordEntries.clear();

  for (const ConstantName& c : kConstantNames) m_constants.emplace(c.name, c.value);
  for (int i = 0; i < kTemplateKeywordCount; ++i) m_keywords.emplace(kKeywordNames[i], i);

  for (const CTemplateOperator& op : kOperators) m_operators.emplace(op.id, op);
  for (int i = 0; i < kTemplateKeywordCount; ++i) {
    CTemplateKeyword entry;
    entry.index = i;
    entry.loop = kKeywordTraits[i].loop;
    entry.body = kKeywordTraits[i].body;
    entry.declares = kKeywordTraits[i].declares;
    entry.value = kKeywordTraits[i].value;
    m_keywordEntries.emplace(i, std::move(entry));
  }
  // Every keyword index was inserted above, so operator[] only appends to an existing entry.
  for (const ArgumentRule& rule : kArgumentRules) m_keywordEntries[rule.keyword].arguments.push_back(rule.kind);
}

int CTemplateVocabulary::MatchSymbol(const char** cursor, int* count) const {
  const char* p = *cursor;
  // The count check keeps p[1] inside the caller's window, which need not end in a NUL.
  if (*count >= 2) {
    for (const Symbol& s : kTwoCharSymbols) {
      if (p[0] == s.text[0] && p[1] == s.text[1]) {
        *cursor += 2;
        *count -= 2;
        return s.id;
      }
    }
  }
  if (*count >= 1) {
    for (const Symbol& s : kOneCharSymbols) {
      if (p[0] == s.text[0]) {
        *cursor += 1;
        *count -= 1;
        return s.id;
      }
    }
  }
  // Nothing is consumed when no symbol matches.
  return -1;
}

bool CTemplateVocabulary::LookupConstant(std::string_view name, int* value) const {
  auto it = m_constants.find(name);
  if (it == m_constants.end()) return false;
  *value = it->second;
  return true;
}

bool CTemplateVocabulary::LookupKeyword(std::string_view name, int* index) const {
  auto it = m_keywords.find(name);
  if (it == m_keywords.end()) return false;
  *index = it->second;
  return true;
}

const CTemplateOperator* CTemplateVocabulary::Operator(int id) const {
  auto it = m_operators.find(id);
  // Punctuation ids 0 to 8 have no operator entry and give nullptr.
  return it == m_operators.end() ? nullptr : &it->second;
}

const CTemplateKeyword* CTemplateVocabulary::Keyword(int index) const {
  auto it = m_keywordEntries.find(index);
  return it == m_keywordEntries.end() ? nullptr : &it->second;
}

const char* TemplateKeywordName(int index) {
  if (index < 0 || index >= kTemplateKeywordCount) return "";
  return kKeywordNames[index];
}
