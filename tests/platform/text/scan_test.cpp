// Wide scanning: conversions, widths, stop rules and the EOF result.
#include <win/text.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Each row gives two uint32_t targets; a target the format does not use must stay 0.
TEST(Scan, NumbersTable) {
  struct Case {
    const char16_t* input;
    const char16_t* format;
    int result;
    uint32_t first, second;
  };
  // EOF comes only when the input runs out before the first conversion; "abc" is a matching
  // failure and gives 0. With "7 x" the suppressed 7 is read but not counted, and x then fails %u,
  // so the result is 0.
  const Case cases[] = {
      {u"12", u"%u", 1, 12, 0},
      {u"  12  34", u"%u %u", 2, 12, 34},
      {u"12,34", u"%u,%u", 2, 12, 34},
      {u"12;34", u"%u,%u", 1, 12, 0},          // literal mismatch stops after the first
      {u"abc", u"%u", 0, 0, 0},                // matching failure: nothing stored
      {u"", u"%u", EOF, 0, 0},                 // input ends before the first field
      {u"   ", u"%u", EOF, 0, 0},
      {u"-1", u"%u", 1, 0xFFFFFFFFu, 0},       // as strtoul: the sign negates
      {u"4294967296", u"%u", 1, 0, 0},         // too large: the low 32 bits
      {u"12345", u"%3u%u", 2, 123, 45},        // widths
      {u"ff 0x1A", u"%x %x", 2, 0xFF, 0x1A},
      {u"0x10 010 10", u"%i %i", 2, 16, 8},
      {u"-5 7", u"%d %ld", 2, static_cast<uint32_t>(-5), 7},
      {u"meeting 42", u"meeting %u", 1, 42, 0},
      {u"7 x", u"%*u %u", 0, 0, 0},            // suppressed field is not counted
      {u"50%", u"%u%%", 1, 50, 0},
  };
  for (const Case& c : cases) {
    // Reset in each row so that values from a previous row cannot pass for new ones.
    uint32_t first = 0, second = 0;
    EXPECT_EQ(swscanf(c.input, c.format, &first, &second), c.result)
        << "input " << static_cast<const void*>(c.input);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

// guard follows small in memory, so a %hu that wrote more than 2 bytes would change guard; 70000 %
// 65536 is 4464.
TEST(Scan, SizesStoreOnlyTheirWidth) {
  struct {
    uint16_t small = 0xAAAA;
    uint16_t guard = 0xBBBB;
  } shorts;
  EXPECT_EQ(swscanf(u"70000", u"%hu", &shorts.small), 1);
  EXPECT_EQ(shorts.small, 70000 % 65536);
  EXPECT_EQ(shorts.guard, 0xBBBB);

  int64_t big = 0;
  // %I64d and %llu write the whole 64-bit target; -(1 << 40) is -1099511627776.
  EXPECT_EQ(swscanf(u"-1099511627776", u"%I64d", &big), 1);
  EXPECT_EQ(big, -(int64_t(1) << 40));
  uint64_t ubig = 0;
  EXPECT_EQ(swscanf(u"18446744073709551615", u"%llu", &ubig), 1);
  EXPECT_EQ(ubig, UINT64_MAX);
}

TEST(Scan, SelectCommandLine) {
  unsigned city = 0;
  int view = 0;
  EXPECT_EQ(swscanf(u"Select 1000000123 -1", u"Select %u %d", &city, &view), 2);
  EXPECT_EQ(city, 1000000123u);
  EXPECT_EQ(view, -1);
  // The second field is missing, but one conversion already succeeded, so the result is 1, not
  // EOF.
  EXPECT_EQ(swscanf(u"Select 5", u"Select %u %d", &city, &view), 1);
}

TEST(Scan, FloatingPoint) {
  float f = 0;
  double d = 0;
  EXPECT_EQ(swscanf(u"3.25 -1.5e3", u"%f %lf", &f, &d), 2);
  EXPECT_FLOAT_EQ(f, 3.25f);
  EXPECT_DOUBLE_EQ(d, -1500.0);
  // "1e" has no exponent digits, so only "1" is taken as the number.
  EXPECT_EQ(swscanf(u"1e", u"%lf", &d), 1);  // the exponent needs digits; "1" is read
  EXPECT_DOUBLE_EQ(d, 1.0);
  // A lone dot has no digits and gives a matching failure.
  EXPECT_EQ(swscanf(u".", u"%lf", &d), 0);
}

TEST(Scan, TextAndCharacters) {
  char16_t word[16] = {};
  char narrow[16] = {};
  char16_t chars[4] = {u'#', u'#', u'#', u'#'};
  // The space before %2c in the format skips whitespace, and %2c then reads exactly two units. %S
  // stores 8-bit text, so é arrives as the byte 0xE9.
  EXPECT_EQ(swscanf(u"  Oslo café xyz", u"%s %S %2c", word, narrow, chars), 3);
  EXPECT_EQ(std::u16string(word), u"Oslo");
  EXPECT_EQ(std::string(narrow), "caf\xE9");
  EXPECT_EQ(chars[0], u'x');
  EXPECT_EQ(chars[1], u'y');
  EXPECT_EQ(chars[2], u'#') << "%c adds no terminator";

  char16_t limited[8] = {};
  // A width of 3 stops %s after "abc", and a terminator is still added.
  EXPECT_EQ(swscanf(u"abcdefgh", u"%3s", limited), 1);
  EXPECT_EQ(std::u16string(limited), u"abc");

  char16_t key[16] = {}, value[16] = {};
  // %[^=] reads up to the '=', the literal '=' matches it, and %[0-9] takes "12" and stops at ';'.
  EXPECT_EQ(swscanf(u"city=12;cnt", u"%[^=]=%[0-9]", key, value), 2);
  EXPECT_EQ(std::u16string(key), u"city");
  EXPECT_EQ(std::u16string(value), u"12");

  int consumed = 0;
  unsigned n = 0;
  // %n counts every unit read so far, leading spaces included: 2 spaces plus "77" is 4, and %n
  // adds nothing to the result of 1.
  EXPECT_EQ(swscanf(u"  77rest", u"%u%n", &n, &consumed), 1);
  EXPECT_EQ(consumed, 4);
}

}  // namespace
