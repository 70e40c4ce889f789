/*
 * Turns a counted window of template text into tokens, one per NextToken call. Start resets the
 * cursor and count. Each call then skips blanks and // comments and tries the vocabulary's
 * symbols, then a quoted string, then a word that becomes a constant, keyword or identifier. The
 * kind, text and payload stay in members until the next call.
 */
#include "template/TemplateLexer.h"

#include <string_view>

#include "template/TextScan.h"

namespace {
const char kBlanks[] = " \t\r\n";
const char kRestOfLine[] = "^\r\n";
const char kWordCharacters[] = "a-zA-Z0-9_";
}  // namespace

void CTemplateLexer::Start(const char* text, int length) {
  m_cursor = text != nullptr ? text : "";
  m_remaining = length > 0 && text != nullptr ? length : 0;
  m_text[0] = '\0';
  m_kind = kTokenUnrecognised;
  m_keyword = -1;
  m_symbol = -1;
  m_constant = 0;
}

void CTemplateLexer::SkipBlanksAndComments() {
  while (m_remaining > 0) {
    int skipped = SkipCharSet(&m_cursor, &m_remaining, kBlanks, nullptr, 0);
    if (m_remaining >= 2 && m_cursor[0] == '/' && m_cursor[1] == '/') {
      // A comment runs up to the line break but not past it; the next pass takes the break as a
      // blank.
      skipped += SkipCharSet(&m_cursor, &m_remaining, kRestOfLine, nullptr, 0);
    }
    // Stop once a pass consumed nothing, so a lone '/' is left for the token readers.
    if (skipped == 0) break;
  }
}

int CTemplateLexer::NextToken() {
  if (m_kind == kTokenEnd) return m_kind;
  SkipBlanksAndComments();
  m_text[0] = '\0';
  if (m_remaining <= 0 || *m_cursor == '\0') return m_kind = kTokenEnd;

  int symbol = m_vocabulary->MatchSymbol(&m_cursor, &m_remaining);
  if (symbol >= 0) {
    m_symbol = symbol;
    return m_kind = kTokenSymbol;
  }
  // A character that is neither a symbol, a quote nor a word character leaves the cursor in place
  // and gives kTokenUnrecognised.
  return m_kind = (*m_cursor == '"') ? ReadString() : ReadWord();
}

int CTemplateLexer::ReadWord() {
  int length = SkipCharSet(&m_cursor, &m_remaining, kWordCharacters, m_text, kTextSize);
  if (length == 0) return kTokenUnrecognised;
  std::string_view word(m_text);
  // Constants are tried first, so "true" and "false" never read as keywords; a word over 255
  // characters is looked up by its first 255.
  if (m_vocabulary->LookupConstant(word, &m_constant)) return kTokenConstant;
  if (m_vocabulary->LookupKeyword(word, &m_keyword)) return kTokenKeyword;
  return kTokenIdentifier;
}

int CTemplateLexer::ReadString() {
  ++m_cursor;  // the opening quote
  --m_remaining;
  int stored = 0;
  while (m_remaining > 0 && *m_cursor != '\0') {
    char c = *m_cursor++;
    --m_remaining;
    if (c == '"') {
      m_text[stored] = '\0';
      return kTokenString;
    }
    if (c == '\\') {
      // The next character is taken as it is: no escape is translated.
      if (m_remaining <= 0 || *m_cursor == '\0') break;
      c = *m_cursor++;
      --m_remaining;
    }
    if (stored < kTextSize - 1) m_text[stored++] = c;
  }
  m_text[stored] = '\0';
  // Without a closing quote the token is kTokenEnd, holding the text read so far.
  return kTokenEnd;
}
