// Character classes over one character and over texts, and the ANSI conversion of what they skip.
#include "text/ansi_text.h"
#include "text/char_class.h"
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rows fix the pattern rules: a leading caret negates the class, x-y is an inclusive range, a
// backslash takes the next character literally, and a dash at the start is literal ("-a" matches
// '-'). An empty pattern matches nothing, a lone "^" matches everything, and a null pattern gives
// FALSE. Ranges compare code units, so U+00E9 is outside a-z but inside U+00E0-U+00FF.
TEST(MatchCharClass, Table) {
  const struct {
    WCHAR c;
    const WCHAR* pattern;
    BOOL expected;
  } cases[] = {
      {u'5', u"0-9", TRUE},
      {u'x', u"^0-9", TRUE},
      {u'5', u"^0-9", FALSE},
      {u'-', u"\\-", TRUE},
      {u'-', u"a\\-z", TRUE},
      {u'b', u"a\\-z", FALSE},
      {u'a', u"a-", FALSE},  // an open range ends the pattern, its first character included
      {u'b', u"a-", FALSE},
      {u'c', u"ab-", FALSE},
      {u'a', u"ab-", TRUE},
      {u'x', u"", FALSE},
      {u'x', u"^", TRUE},
      {u'\n', u"^\r\n", FALSE},
      {u'q', u"^\r\n", TRUE},
      {u'^', u"a^^", TRUE},  // a caret after the start takes the next character literally
      {u'\\', u"\\\\", TRUE},
      {u'-', u"-a", TRUE},
      {u'_', u"a-zA-Z0-9_", TRUE},
      {u'Q', u"a-zA-Z", TRUE},
      {u' ', u"a-z", FALSE},
      {u'\u00E9', u"a-z", FALSE},
      {u'\u00E9', u"^a-z", TRUE},
      {u'\u00E9', u"\u00E0-\u00FF", TRUE},
      {u'x', nullptr, FALSE},
  };
  // The failure message prints the character as a number and narrows each code unit of the pattern
  // to char, printing "null" when there is no pattern.
  for (const auto& c : cases)
    EXPECT_EQ(MatchCharClass(c.c, c.pattern), c.expected)
        << "char " << static_cast<int>(c.c) << " pattern "
        << (c.pattern ? std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) : "null");
}

TEST(MatchWholeText, WithAndWithoutCount) {
  EXPECT_TRUE(MatchWholeText(u"12345", nullptr, u"0-9"));
  EXPECT_FALSE(MatchWholeText(u"123a5", nullptr, u"0-9"));
  int count = 3;
  EXPECT_TRUE(MatchWholeText(u"123abc", &count, u"0-9"));
  EXPECT_EQ(count, 0);
  count = 4;
  EXPECT_FALSE(MatchWholeText(u"123abc", &count, u"0-9"));
  count = 5;
  EXPECT_FALSE(MatchWholeText(u"123", &count, u"0-9"));  // the text ends first
  EXPECT_FALSE(MatchWholeText(nullptr, nullptr, u"0-9"));
}

// SkipCharSet moves the cursor past a run of class members and returns the run's length. "ABC1"
// stops at '1' after 3 characters, leaving the cursor at text + 3.
TEST(SkipCharSet, StopsAtTheClassEdgeTheEndOrTheCount) {
  const WCHAR* text = u"ABC1";
  const WCHAR* cursor = text;
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"A-Z", nullptr, 0), 3);
  EXPECT_EQ(cursor, text + 3);

  cursor = text;
  int count = 2;
  // With a count pointer the run stops after that many characters and the count is lowered to
  // zero, so the next call skips nothing.
  EXPECT_EQ(SkipCharSet(&cursor, &count, u"A-Z", nullptr, 0), 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cursor, text + 2);
  EXPECT_EQ(SkipCharSet(&cursor, &count, u"A-Z", nullptr, 0), 0) << "the count is used up";

  // A run that reaches the terminator stops on it, so the cursor points at the NUL.
  cursor = u"ZZZ";
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"Z", nullptr, 0), 3);
  EXPECT_EQ(*cursor, 0);
}

// "^ " takes everything up to the space: c, a, f, U+00E9 and U+20AC, 5 characters, copied as the
// code-page bytes 0xE9 and 0x80.
TEST(SkipCharSet, CopiesTheRunAsAnsiTextCutToTheBuffer) {
  const WCHAR* cursor = u"caf\u00E9\u20AC and more";
  char buffer[16];
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"^ ", buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "caf\xE9\x80");
  cursor = u"abcdefghij";
  char small[4];
  // A 4-byte buffer holds 3 characters plus the terminator, but the return value still counts all
  // 10 skipped characters.
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"a-z", small, sizeof small), 10) << "the whole run counts";
  EXPECT_STREQ(small, "abc");
}

// With a count of 3 only "abü" is written: buffer[3] keeps its '#', and the destination pointer is
// returned.
TEST(WideToAnsi, ConvertsExactlyCountCharactersWithoutATerminator) {
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  EXPECT_EQ(WideToAnsi(buffer, u"ab\u00FCxyz", 3), buffer);
  EXPECT_EQ(std::string(buffer, 4), "ab\xFC#");
  WideToAnsi(buffer, u"\u4E2D", 1);
  EXPECT_EQ(buffer[0], '?') << "characters outside the code page become the default character";
}

}  // namespace
