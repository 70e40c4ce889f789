#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "template/TextScan.h"

namespace {

struct MatchCase {
  const char* set;
  char character;
  int expected;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
  *out << "char " << static_cast<int>(static_cast<unsigned char>(c.character)) << " expects " << c.expected;
}

class MatchCharSetTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchCharSetTest, DecidesMembership) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchCharSet(c.character, c.set), c.expected)
      << "set \"" << c.set << "\" character " << static_cast<int>(static_cast<unsigned char>(c.character));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, MatchCharSetTest,
    ::testing::Values(
        // empty set and the bare negation
        MatchCase{"", 'a', 0}, MatchCase{"", '\0', 0}, MatchCase{"^", 'a', 1}, MatchCase{"^", '\xE9', 1},
        // anything but a line end
        MatchCase{"^\r\n", '\n', 0}, MatchCase{"^\r\n", '\r', 0}, MatchCase{"^\r\n", 'x', 1},
        // blanks
        MatchCase{" \t\r\n", '\t', 1}, MatchCase{" \t\r\n", 'x', 0},
        // identifier characters: several ranges and a single character
        MatchCase{"a-zA-Z0-9_", 'q', 1}, MatchCase{"a-zA-Z0-9_", 'Q', 1}, MatchCase{"a-zA-Z0-9_", '7', 1},
        MatchCase{"a-zA-Z0-9_", '_', 1}, MatchCase{"a-zA-Z0-9_", '-', 0}, MatchCase{"a-zA-Z0-9_", '{', 0},
        // range ends are inclusive
        MatchCase{"A-Z", 'A', 1}, MatchCase{"A-Z", 'Z', 1}, MatchCase{"A-Z", '@', 0}, MatchCase{"A-Z", '[', 0},
        // bytes from 0x80 are negative: below 'A', outside "A-Z" and inside its negation
        MatchCase{"A-Z", '\xE9', 0}, MatchCase{"^A-Z", '\xE9', 1}, MatchCase{"\x80-\xFF", '\xE9', 1},
        MatchCase{"\x80-\xFF", 'a', 0},
        // a backslash makes the minus literal
        MatchCase{"a\\-z", '-', 1}, MatchCase{"a\\-z", 'b', 0}, MatchCase{"a\\-z", 'z', 1},
        // an open range at the end ends the scan and matches nothing, its start included
        MatchCase{"a-", 'a', 0}, MatchCase{"a-", 'b', 0}, MatchCase{"xa-", 'x', 1},
        // a leading minus, and a minus after a completed item, stand for themselves
        MatchCase{"-a", '-', 1}, MatchCase{"a-c-", '-', 1}, MatchCase{"ab-", 'a', 1},
        // escaped caret and doubled backslash
        MatchCase{"\\^", '^', 1}, MatchCase{"\\\\", '\\', 1}, MatchCase{"x^y", 'y', 1}, MatchCase{"x^y", '^', 0},
        // negated tag-bracket set
        MatchCase{"^<>", '<', 0}, MatchCase{"^<>", '>', 0}, MatchCase{"^<>", 'a', 1}));

TEST(SkipCharSetTest, TakesTheRunAndHonoursTheCount) {
  const char* text = "ABC1";
  const char* cursor = text;
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, "A-Z", nullptr, 0), 3);
  EXPECT_EQ(cursor, text + 3);

  cursor = text;
  int count = 2;
  EXPECT_EQ(SkipCharSet(&cursor, &count, "A-Z", nullptr, 0), 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cursor, text + 2);

  // A count of 0 takes nothing, even where the set matches.
  EXPECT_EQ(SkipCharSet(&cursor, &count, "A-Z", nullptr, 0), 0);
  EXPECT_EQ(cursor, text + 2);
}

TEST(SkipCharSetTest, StopsAtTheNulEvenForANegatedSet) {
  const char text[] = "ab\0cd";
  const char* cursor = text;
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, "^x", nullptr, 0), 2);
  EXPECT_EQ(*cursor, '\0');
}

TEST(SkipCharSetTest, CopiesACutRunButReturnsItsWholeLength) {
  const char* cursor = "ABCDEFGHIJ-rest";
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, "A-Z", buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "ABC");
  EXPECT_STREQ(cursor, "-rest");

  // An empty run still leaves an empty text in the buffer.
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, "A-Z", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(SkipToCharSetTest, FindsTheNextToken) {
  const char* text = "  <b>";
  const char* cursor = text;
  const char* start = nullptr;
  EXPECT_EQ(SkipToCharSet(&cursor, nullptr, "<", nullptr, 0, &start), 1);
  EXPECT_EQ(start, text + 2);
  EXPECT_EQ(cursor, text + 3);

  const char* report = "  KJFK 121651Z";
  cursor = report;
  char group[8];
  EXPECT_EQ(SkipToCharSet(&cursor, nullptr, "^ \t\r\n", group, sizeof group, nullptr), 4);
  EXPECT_STREQ(group, "KJFK");
  EXPECT_EQ(SkipToCharSet(&cursor, nullptr, "^ \t\r\n", group, sizeof group, nullptr), 7);
  EXPECT_STREQ(group, "121651Z");
  EXPECT_EQ(SkipToCharSet(&cursor, nullptr, "^ \t\r\n", group, sizeof group, nullptr), 0);
}

TEST(SkipToCharSetTest, SharesOneCountBetweenBothPhases) {
  // The window ends inside the token: the gap and the token together use the count.
  const char* text = "   abcdef";
  const char* cursor = text;
  int count = 5;
  char token[16];
  EXPECT_EQ(SkipToCharSet(&cursor, &count, "a-z", token, sizeof token, nullptr), 2);
  EXPECT_STREQ(token, "ab");
  EXPECT_EQ(count, 0);

  // The window ends before any token: nothing taken, the start stays at the window's end.
  cursor = text;
  count = 2;
  const char* start = nullptr;
  EXPECT_EQ(SkipToCharSet(&cursor, &count, "a-z", nullptr, 0, &start), 0);
  EXPECT_EQ(start, text + 2);
}

TEST(IsAllCharSetTest, WholeTextOrExactlyCountCharacters) {
  EXPECT_EQ(IsAllCharSet("KMH", nullptr, "A-Z"), 1);
  EXPECT_EQ(IsAllCharSet("KT1", nullptr, "A-Z"), 0);
  EXPECT_EQ(IsAllCharSet("", nullptr, "A-Z"), 1);

  int two = 2;
  int four = 4;
  EXPECT_EQ(IsAllCharSet("KT1", &two, "A-Z"), 1);
  EXPECT_EQ(IsAllCharSet("KT1", &four, "A-Z"), 0);  // fewer characters than asked for
  EXPECT_EQ(IsAllCharSet("KTS", &four, "^x"), 0);   // the NUL ends the text, set or not
  EXPECT_EQ(two, 2);                                // the caller's count is not consumed
}

TEST(CountCharSetTest, CountsWithinTheFirstNCharacters) {
  EXPECT_EQ(CountCharSet("a\nb\nc\n", 4, "\n"), 2);
  EXPECT_EQ(CountCharSet("a\nb\nc\n", 0, "\n"), 0);
  EXPECT_EQ(CountCharSet("a\r\nb", 4, "\n"), 1);
  EXPECT_EQ(CountCharSet("x\n\0\n\n", 5, "\n"), 1);  // stops early at a NUL
}

TEST(CopyTest, CopyStringToBufferCutsAndTerminates) {
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(CopyStringToBuffer("0123456789", 10, buffer, 4), 3);
  EXPECT_STREQ(buffer, "012");
  EXPECT_EQ(CopyStringToBuffer("01", 2, buffer, 4), 2);
  EXPECT_STREQ(buffer, "01");

  char untouched = 'u';
  EXPECT_EQ(CopyStringToBuffer("01", 2, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'u');
}

TEST(CopyTest, CopyStringNStopsAfterTheNulOrAtN) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  CopyStringN(buffer, "ab", 8);
  EXPECT_EQ(std::string(buffer, 4), std::string("ab\0#", 4));  // no padding after the NUL

  std::memset(buffer, '#', sizeof buffer);
  CopyStringN(buffer, "abcdef", 3);
  EXPECT_EQ(std::string(buffer, 4), "abc#");  // cut: not terminated
}

struct CompareCase {
  const char* a;
  const char* b;
  int n;
  int caseSensitive;
  int sign;  // -1, 0, 1
};

void PrintTo(const CompareCase& c, std::ostream* out) { *out << "sign " << c.sign; }

class TemplateCompareNTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(TemplateCompareNTest, ComparesExactlyNBytes) {
  const CompareCase& c = GetParam();
  int result = TemplateCompareN(c.a, c.b, c.n, c.caseSensitive);
  int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
  EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b << " over " << c.n;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TemplateCompareNTest,
    ::testing::Values(CompareCase{"TABLE", "table", 5, 0, 0}, CompareCase{"TABLE", "table", 5, 1, -1},
                      CompareCase{"ab", "abc", 3, 1, -1},   // the NUL compared with 'c'
                      CompareCase{"abc", "abd", 2, 1, 0},   // only n bytes count
                      CompareCase{"x", "y", 0, 1, 0},       // n 0 gives 0
                      CompareCase{"[", "{", 1, 0, -1},      // only A-Z fold: '[' is not a letter
                      CompareCase{"\xC9", "\xE9", 1, 0, -1},  // bytes above 0x7F do not fold
                      CompareCase{"\xE9", "a", 1, 1, -1}));   // and compare as negative

TEST(TemplateCompareNTest, ResultIsTheDifferenceOfTheFirstDifferingPair) {
  EXPECT_EQ(TemplateCompareN("abc", "abe", 3, 1), 'c' - 'e');
  EXPECT_EQ(TemplateCompareN("aBc", "abC", 3, 0), 0);
}

}  // namespace

namespace {

// The run routines read a set once for many characters; they must decide exactly as MatchCharSet
// does for every byte, whatever the description looks like.
TEST(CharSetConsistencyTest, RunRoutinesDecideAsMatchCharSet) {
  const char* sets[] = {"",     "^",          "a-z",        "^a-z",   "a-",          "xa-",
                        "a\\-z", "\\^",        "^\\-",       "\\",     "^\\",         "\x80-\xFF",
                        "z-a",  "^\r\n",      " \t\r\n",    "^<>",    "a-zA-Z0-9_",  "-a",
                        "a-c-", "x^y",        "^^",         "\x90-\x10", "^\x90-\x10", "\x7F-\x80",
                        "0-9-", "abcdefghijklmnopqrstuvwxyz0123456789!#%&ABCDEFGH"};
  for (const char* set : sets) {
    for (int c = 1; c < 256; ++c) {
      const char text[2] = {static_cast<char>(c), '\0'};
      const int expected = MatchCharSet(text[0], set);
      EXPECT_EQ(CountCharSet(text, 1, set), expected) << "set \"" << set << "\" byte " << c;
      const char* cursor = text;
      EXPECT_EQ(SkipCharSet(&cursor, nullptr, set, nullptr, 0), expected) << "set \"" << set << "\" byte " << c;
    }
  }
}

}  // namespace
