// Conversions between UTF-16 and Windows-1252 / UTF-8: tables both ways, invalid input, size
// queries and the errors reported.
#include <win/kernel.h>
#include <win/text.h>

#include <gtest/gtest.h>

#include <string>

#include "text_test_util.h"

using qor::test::Show;

namespace {

// Converts the bytes without their terminator; a failure gives "!" and the error code.
std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  // The last error is cleared first, so the code read on failure comes from this call.
  SetLastError(0);
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n == 0) {
    std::string error = "!" + std::to_string(GetLastError());
    return std::u16string(error.begin(), error.end());
  }
  // The string is filled with '#' so that any unit the second call fails to write shows in the
  // result.
  std::u16string out(static_cast<size_t>(n), u'#');
  EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

std::string ToBytes(UINT codePage, const std::u16string& text, DWORD flags = 0, BOOL* usedDefault = nullptr) {
  int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              usedDefault);
  if (n == 0) return "!";
  std::string out(static_cast<size_t>(n), '#');
  EXPECT_EQ(WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n,
                                nullptr, usedDefault),
            n);
  return out;
}

TEST(CodePage, Utf8Table) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // Each pair is checked in both directions. The 4-byte sequence becomes a surrogate pair, which
  // is 2 UTF-16 units.
  const Case valid[] = {
      {"plain", u"plain"},
      {"caf\xC3\xA9", u"café"},
      {"\xE2\x82\xAC 5", u"€ 5"},
      {"\xF0\x9F\x8C\xA7", u"\U0001F327"},  // cloud with rain: a surrogate pair
      {"\xEF\xBB\xBFx", u"\uFEFFx"},         // a byte-order mark is just a character
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : valid) {
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.text) << Show(c.text);
    EXPECT_EQ(ToBytes(CP_UTF8, c.text), c.bytes) << Show(c.text);
  }
}

TEST(CodePage, Utf8InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string lenient;
  };
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},               // stray continuation byte
      {"a\xC3", u"a\uFFFD"},                 // truncated at the end
      {"\xE2\x82z", u"\uFFFDz"},             // truncated sequence: one replacement
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.lenient) << Show(c.lenient);
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes, MB_ERR_INVALID_CHARS), u"!1113");  // ERROR_NO_UNICODE_TRANSLATION
  }
}

TEST(CodePage, Utf8UnpairedSurrogatesOnTheWayOut) {
  // An unpaired lead or trail surrogate becomes EF BF BD, the encoding of U+FFFD. The literal is
  // split so that "b" is not read as part of the hex escape.
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(u"a") + char16_t(0xD800) + u"b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  // With WC_ERR_INVALID_CHARS the conversion fails, and the error is read on the next line because
  // ToBytes returns only "!".
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, char16_t(0xD800)), WC_ERR_INVALID_CHARS), "!");
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, Windows1252Table) {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  const Case cases[] = {
      {0x41, u'A'},     {0x80, u'\u20AC'}, {0x82, u'\u201A'}, {0x85, u'\u2026'}, {0x8A, u'\u0160'},
      {0x8C, u'\u0152'}, {0x91, u'\u2018'}, {0x96, u'\u2013'}, {0x99, u'\u2122'}, {0x9F, u'\u0178'},
      {0xA0, u'\u00A0'}, {0xB0, u'\u00B0'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'},
      // undefined in the code page: the C1 control of the same value, both ways
      {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'},
  };
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(ToWide(CP_ACP, byte), std::u16string(1, c.character)) << int(c.byte);
    // CP_ACP and 1252 must agree, so the ANSI code page here is Windows-1252.
    EXPECT_EQ(ToWide(1252, byte), std::u16string(1, c.character)) << int(c.byte);
    // The flag starts as TRUE so the test can see that the conversion cleared it.
    BOOL usedDefault = TRUE;
    EXPECT_EQ(ToBytes(CP_ACP, std::u16string(1, c.character), 0, &usedDefault), byte) << int(c.byte);
    EXPECT_FALSE(usedDefault);
  }
  // Every byte survives a round trip.
  std::string all;
  // The loop covers bytes 1 to 255, including the undefined ones that map to C1 controls, and each
  // must come back unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ToBytes(CP_ACP, ToWide(CP_ACP, all)), all);
}

TEST(CodePage, Windows1252InvalidAndUnmappable) {
  // The undefined byte 0x81 fails only when MB_ERR_INVALID_CHARS is given; 0x80 is the euro sign
  // and converts.
  EXPECT_EQ(ToWide(CP_ACP, "a\x81", MB_ERR_INVALID_CHARS), u"!1113") << "undefined byte is an error when asked";
  EXPECT_EQ(ToWide(CP_ACP, "a\x80", MB_ERR_INVALID_CHARS), u"a€");

  BOOL usedDefault = FALSE;
  // Each of the 6 Cyrillic letters has no byte, so each becomes the default '?' and usedDefault is
  // set.
  EXPECT_EQ(ToBytes(CP_ACP, u"Москва", 0, &usedDefault), "??????");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(ToBytes(CP_ACP, u"\u0080"), "?") << "U+0080 is not the euro sign's byte";
  EXPECT_EQ(ToBytes(CP_ACP, u"a\U0001F327b"), "a?b") << "a surrogate pair is one character";
  EXPECT_EQ(ToBytes(CP_ACP, std::u16string(u"x") + char16_t(0xDC00)), "x?");

  char out[4] = {};
  // The caller's default "*" replaces '?', and the call writes 1 byte.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"Ж", 1, out, 4, "*", &usedDefault), 1);
  EXPECT_EQ(out[0], '*');
}

TEST(CodePage, CompositeCheckComposesAccents) {
  std::u16string decomposed = u"Cafe\u0301 Zu\u0308rich \u0160x q\u0301";
  // e with U+0301 composes to 0xE9 and u with U+0308 to 0xFC. q with an acute has no composed
  // form, so the accent becomes '?', or is dropped when WC_DISCARDNS is given.
  EXPECT_EQ(ToBytes(CP_ACP, decomposed, WC_COMPOSITECHECK), "Caf\xE9 Z\xFCrich \x8Ax q?");
  EXPECT_EQ(ToBytes(CP_ACP, decomposed, WC_COMPOSITECHECK | WC_DISCARDNS), "Caf\xE9 Z\xFCrich \x8Ax q");
  EXPECT_EQ(ToBytes(CP_ACP, u"e\u0301"), "e?") << "without the flag the accent is its own character";
}

TEST(CodePage, TerminatorsSizesAndErrors) {
  // -1: up to and including the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "caf\xC3\xA9", -1, nullptr, 0), 5);
  char16_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "caf\xC3\xA9", -1, wide, 8), 5);
  EXPECT_EQ(std::u16string(wide), u"café");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"café", -1, nullptr, 0, nullptr, nullptr), 6);

  struct Failure {
    int result;
    DWORD error;
  };
  // The error is captured inside each initializer, before the next call can overwrite it.
  auto failure = [](int result) { return Failure{result, GetLastError()}; };
  char16_t small[2];
  char narrow[2];
  BOOL used;
  const std::pair<Failure, DWORD> cases[] = {
      {failure(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, small, 2)), ERROR_INSUFFICIENT_BUFFER},
      {failure(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, narrow, 2, nullptr, nullptr)), ERROR_INSUFFICIENT_BUFFER},
      {failure(MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, small, 2)), ERROR_INVALID_PARAMETER},
      {failure(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, small, 2)), ERROR_INVALID_PARAMETER},
      {failure(MultiByteToWideChar(CP_UTF8, 0, "abc", -2, small, 2)), ERROR_INVALID_PARAMETER},
      {failure(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 2)), ERROR_INVALID_PARAMETER},
      {failure(MultiByteToWideChar(437, 0, "abc", 3, small, 2)), ERROR_INVALID_PARAMETER},
      {failure(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, small, 2)), ERROR_INVALID_FLAGS},
      {failure(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 2, nullptr, &used)), ERROR_INVALID_PARAMETER},
      {failure(WideCharToMultiByte(CP_UTF8, WC_COMPOSITECHECK, u"a", 1, narrow, 2, nullptr, nullptr)),
       ERROR_INVALID_FLAGS},
      {failure(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 2, nullptr, nullptr)),
       ERROR_INVALID_FLAGS},
  };
  for (const auto& [got, error] : cases) {
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.error, error);
  }
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "a", 1, small, 2), 1) << "ANSI accepts MB_PRECOMPOSED";
}

}  // namespace
