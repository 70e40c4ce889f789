// Tokens of a resource script: identifiers, numbers (decimal or 0x hex, with an optional
// leading '-'), quoted strings (UTF-8 in the script, UTF-16 after escapes: \n \r \t \0 \\ \"
// \xH.. \uHHHH), braces, commas, '|' and the directives #include and #define. Comments are
// // to the end of the line and /* ... */.
#pragma once

#include "script_model.h"

#include <string>

namespace rescomp {

enum class TokenKind { kEnd, kIdentifier, kNumber, kString, kOpenBrace, kCloseBrace, kComma, kPipe, kInclude, kDefine };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;        // identifier as written
  uint32_t number = 0;     // kNumber (a negative number as its 32-bit two's complement)
  bool negative = false;   // kNumber written with a leading '-'
  std::u16string string;   // kString, escapes applied
  int line = 0;
};

class Lexer {
 public:
  Lexer(std::string source, std::filesystem::path file);
  Token Next();
  const std::filesystem::path& file() const { return file_; }

 private:
  [[noreturn]] void Fail(const std::string& message) const;
  void SkipSpaceAndComments();
  Token ReadString();
  Token ReadNumber();

  std::string source_;
  std::filesystem::path file_;
  size_t pos_ = 0;
  int line_ = 1;
};

// UTF-8 to UTF-16; invalid sequences are a script error.
std::u16string DecodeUtf8(const std::string& text, const std::filesystem::path& file, int line);

}  // namespace rescomp
