/*
 * Splits a resource script into tokens on demand. Each Next call skips blanks and comments, keeps
 * the line number up to date, and reads one brace, comma, pipe, number, quoted string, identifier
 * or directive. Numbers must fit 32 bits, and negatives are kept as two's complement. Strings are
 * decoded from UTF-8 to UTF-16 in runs between escapes. Every fault throws a ScriptError that
 * carries the file and the current line.
 */
#include "script_lexer.h"

#include <cctype>

namespace rescomp {
namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A '.' may continue an identifier but not start one, so a name like a.b stays a single token.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Code points above 0xFFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, giving 0xD800
// + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

}  // namespace

std::u16string DecodeUtf8(const std::string& text, const std::filesystem::path& file, int line) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the count of continuation bytes. A stray continuation byte (10xxxxxx) or
    // a lead of 0xF8 or above gives -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // For a multi-byte lead, this fails when the sequence would run past the end of the text. The
    // added 1 keeps a single ASCII byte from ever failing here.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) throw ScriptError(file, line, "invalid UTF-8 text");
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
    // bytes.
    char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) throw ScriptError(file, line, "invalid UTF-8 text");
      c = (c << 6) | (n & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum for two bytes), values
    // past U+10FFFF and encoded surrogates.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      throw ScriptError(file, line, "invalid UTF-8 text");
    AppendCodePoint(out, c);
    i += extra + 1;
  }
  return out;
}

Lexer::Lexer(std::string source, std::filesystem::path file) : source_(std::move(source)), file_(std::move(file)) {}

void Lexer::Fail(const std::string& message) const { throw ScriptError(file_, line_, message); }

void Lexer::SkipSpaceAndComments() {
  while (pos_ < source_.size()) {
    char c = source_[pos_];
    // Newlines are tested before isspace so that each one is counted in line_.
    if (c == '\n') {
      ++line_;
      ++pos_;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++pos_;
    } else if (source_.compare(pos_, 2, "//") == 0) {
      while (pos_ < source_.size() && source_[pos_] != '\n') ++pos_;
    } else if (source_.compare(pos_, 2, "/*") == 0) {
      // Newlines inside a block comment still advance line_, so later tokens report their real
      // line.
      size_t end = source_.find("*/", pos_ + 2);
      if (end == std::string::npos) Fail("comment not closed");
      for (size_t i = pos_; i < end; ++i)
        if (source_[i] == '\n') ++line_;
      pos_ = end + 2;
    } else {
      return;
    }
  }
}

Token Lexer::Next() {
  SkipSpaceAndComments();
  Token t;
  // The line is taken after skipping, so it is the token's own line. At the end of input the token
  // stays kEnd.
  t.line = line_;
  if (pos_ >= source_.size()) return t;
  char c = source_[pos_];
  if (c == '{' || c == '}') {
    ++pos_;
    t.kind = c == '{' ? TokenKind::kOpenBrace : TokenKind::kCloseBrace;
    return t;
  }
  if (c == ',' || c == '|') {
    ++pos_;
    t.kind = c == ',' ? TokenKind::kComma : TokenKind::kPipe;
    return t;
  }
  if (c == '"') return ReadString();
  if (std::isdigit(static_cast<unsigned char>(c))) return ReadNumber();
  // A '-' counts only right before a digit. The magnitude is read unsigned and then negated.
  if (c == '-' && pos_ + 1 < source_.size() && std::isdigit(static_cast<unsigned char>(source_[pos_ + 1]))) {
    ++pos_;
    Token n = ReadNumber();
    // 2147483648 is the largest magnitude allowed: -2147483648 gives 0x80000000, and -5 gives
    // 0xFFFFFFFB.
    if (n.number > 0x80000000u) Fail("number too small '-" + n.text + "'");
    n.number = static_cast<uint32_t>(-static_cast<int64_t>(n.number));
    n.negative = true;
    n.text = "-" + n.text;
    return n;
  }
  if (c == '#' || IsIdentStart(c)) {
    // The '#' is consumed together with the identifier characters after it, so the text compared
    // below includes it.
    size_t start = pos_++;
    while (pos_ < source_.size() && IsIdentChar(source_[pos_])) ++pos_;
    t.text = source_.substr(start, pos_ - start);
    if (c != '#') {
      t.kind = TokenKind::kIdentifier;
    } else if (t.text == "#include") {
      t.kind = TokenKind::kInclude;
    } else if (t.text == "#define") {
      t.kind = TokenKind::kDefine;
    } else {
      Fail("unknown directive '" + t.text + "'");
    }
    return t;
  }
  Fail(std::string("unexpected character '") + c + "'");
}

Token Lexer::ReadNumber() {
  Token t;
  t.kind = TokenKind::kNumber;
  t.line = line_;
  // All letters and digits are taken as one token, so 12ab fails as a bad decimal number instead
  // of splitting into two tokens.
  size_t start = pos_;
  while (pos_ < source_.size() && std::isalnum(static_cast<unsigned char>(source_[pos_]))) ++pos_;
  std::string text = source_.substr(start, pos_ - start);
  int base = 10;
  size_t digits = 0;
  // A digit must follow the prefix. A bare 0x has size 2, stays decimal and fails on the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    digits = 2;
  }
  uint64_t value = 0;
  for (size_t i = digits; i < text.size(); ++i) {
    int d = HexValue(text[i]);
    if (d < 0 || d >= base) Fail("bad number '" + text + "'");
    value = value * base + d;
    // Checked after each digit, so no value wider than 32 bits gets through.
    if (value > 0xFFFFFFFFu) Fail("number too large '" + text + "'");
  }
  t.number = static_cast<uint32_t>(value);
  t.text = text;
  return t;
}

Token Lexer::ReadString() {
  Token t;
  t.kind = TokenKind::kString;
  t.line = line_;
  ++pos_;  // opening quote
  std::string run;  // raw UTF-8 since the last escape
  // Raw bytes are decoded in runs between escapes, so the code unit an escape produces never
  // passes through DecodeUtf8.
  auto flush = [&] {
    t.string += DecodeUtf8(run, file_, line_);
    run.clear();
  };
  for (;;) {
    // Strings cannot span lines, which also keeps line_ correct for errors raised inside flush.
    if (pos_ >= source_.size() || source_[pos_] == '\n') Fail("string not closed");
    char c = source_[pos_++];
    if (c == '"') break;
    if (c != '\\') {
      run += c;
      continue;
    }
    flush();
    if (pos_ >= source_.size()) Fail("string not closed");
    char e = source_[pos_++];
    switch (e) {
      case 'n': t.string += u'\n'; break;
      case 'r': t.string += u'\r'; break;
      case 't': t.string += u'\t'; break;
      case '0': t.string += u'\0'; break;
      case '\\': t.string += u'\\'; break;
      case '"': t.string += u'"'; break;
      case 'x':
      case 'u': {
        const size_t maxDigits = 4;
        uint32_t value = 0;
        size_t n = 0;
        while (n < maxDigits && pos_ < source_.size() && HexValue(source_[pos_]) >= 0) {
          value = value * 16 + HexValue(source_[pos_++]);
          ++n;
        }
        if (n == 0 || (e == 'u' && n != 4)) Fail("bad escape in string");
        t.string += static_cast<char16_t>(value);
        break;
      }
      default: Fail(std::string("unknown escape '\\") + e + "'");
    }
  }
  // Decodes the run after the last escape.
  flush();
  return t;
}

}  // namespace rescomp
