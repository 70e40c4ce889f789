// Wide formatting: the device's rules for %s/%S/%c/%C and sizes, and the bounded forms.
#include <win/cstring.h>
#include <win/text.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "text_test_util.h"

using qor::test::Show;

namespace {

// Fmt formats into a 512-unit stack buffer with the bounded swprintf and fails the test on a -1
// result, so every row must fit in 511 units.
template <class... Args>
std::u16string Fmt(const char16_t* format, const Args&... args) {
  char16_t buffer[512];
  int n = swprintf(buffer, 512, format, args...);
  EXPECT_GE(n, 0);
  return std::u16string(buffer);
}

struct FormatCase {
  std::u16string got;
  const char16_t* expected;
};

TEST(Format, ConversionsFollowTheDeviceRules) {
  // A LONG variable makes sure %ld is given a 32-bit value, matching the device's LONG.
  const LONG minusSeven = -7;
  // Some rows check edge rules: a null %s prints "(null)", a negative * width means
  // left-justified, a precision with %08.3d turns off zero padding, %hd keeps the low 16 bits
  // (70000 - 65536 = 4464), %p prints 16 upper-case hex digits, an unknown conversion prints its
  // letter and a lone trailing % prints nothing.
  const FormatCase cases[] = {
      // text: %s wide, %S and %hs 8-bit (Windows-1252), %ls wide
      {Fmt(u"[%s]", u"wide"), u"[wide]"},
      {Fmt(u"[%S]", "narrow"), u"[narrow]"},
      {Fmt(u"[%hs]", "narrow"), u"[narrow]"},
      {Fmt(u"[%ls]", u"wide"), u"[wide]"},
      {Fmt(u"[%S]", "caf\xE9 \x80"), u"[café €]"},
      {Fmt(u"[%s]", static_cast<const char16_t*>(nullptr)), u"[(null)]"},
      {Fmt(u"[%8s|%-8s]", u"ab", u"cd"), u"[      ab|cd      ]"},
      {Fmt(u"[%.3s]", u"abcdef"), u"[abc]"},
      {Fmt(u"[%.*s]", 2, u"abcdef"), u"[ab]"},
      {Fmt(u"[%*s]", -4, u"a"), u"[a   ]"},
      // characters: %c wide, %C and %hc 8-bit
      {Fmt(u"%c%c", u'\u00DF', u'\u20AC'), u"ß€"},
      {Fmt(u"%C%hc", 'A', '\xE9'), u"Aé"},
      {Fmt(u"[%3c]", u'x'), u"[  x]"},
      // integers; LONG is 32 bits on the device
      {Fmt(u"%d %i %u", -42, 17, 4000000000u), u"-42 17 4000000000"},
      {Fmt(u"%ld %lu %lx", minusSeven, 0xFFFFFFFFu, 0xABCDu), u"-7 4294967295 abcd"},
      {Fmt(u"%I64d %I64u %lld", -(1LL << 40), 18446744073709551615ULL, 1LL << 33),
       u"-1099511627776 18446744073709551615 8589934592"},
      {Fmt(u"%x %X %#x %o", 255u, 255u, 255u, 8u), u"ff FF 0xff 10"},
      {Fmt(u"%05d|%-5d|%+d|% d", 42, 42, 42, 42), u"00042|42   |+42| 42"},
      {Fmt(u"%08.3d", 7), u"     007"},
      {Fmt(u"%hd %hu", 70000, 70000), u"4464 4464"},
      {Fmt(u"%02u:%02u", 5u, 7u), u"05:07"},
      {Fmt(u"%05u", 42u), u"00042"},
      {Fmt(u"%d", INT_MIN), u"-2147483648"},
      // floating point
      {Fmt(u"%f %.3f %.0f", 1.5, 2.0 / 3, 2.5), u"1.500000 0.667 2"},
      {Fmt(u"%g %g %e", 0.0001, 1e20, 12345.678), u"0.0001 1e+20 1.234568e+04"},
      {Fmt(u"%8.2f|%-8.2f|", 3.14159, -3.14159), u"    3.14|-3.14   |"},
      {Fmt(u"%.3f|%.3f", 37.7749f, -122.4194), u"37.775|-122.419"},
      // pointers, percent, unknown conversions
      {Fmt(u"%p", reinterpret_cast<void*>(0xBEEF)), u"000000000000BEEF"},
      {Fmt(u"100%%"), u"100%"},
      {Fmt(u"%y"), u"y"},
      {Fmt(u"end%"), u"end"},
      // the suite's own formats
      {Fmt(u"~~~\n~~~ %d (+%d) : %s\n~~~\n", 1200, 35, u"start"), u"~~~\n~~~ 1200 (+35) : start\n~~~\n"},
      {Fmt(u"(GMT%c%02u:%02u) %s", u'+', 5u, 30u, u"India"), u"(GMT+05:30) India"},
      {Fmt(u"Exception: 0x%08x", 0x84000001u), u"Exception: 0x84000001"},
      {Fmt(u"C++ exception: %hs", "bad_alloc"), u"C++ exception: bad_alloc"},
  };
  // Show prints the result as UTF-8 so that a failure message is readable.
  for (const FormatCase& c : cases) EXPECT_EQ(c.got, c.expected) << Show(c.got);
}

TEST(Format, MalformedFormatsStopAtTheirEnd) {
  // A format may come from a translation file; a cut or odd directive must not read past it.
  const FormatCase cases[] = {
      {Fmt(u"a%"), u"a"},          {Fmt(u"a%-"), u"a"},      {Fmt(u"a%5"), u"a"},
      {Fmt(u"a%.", 1), u"a"},      {Fmt(u"a%l"), u"a"},      {Fmt(u"a%I6"), u"a6"},
      {Fmt(u"a%I"), u"a"},         {Fmt(u"a%hh"), u"a"},     {Fmt(u"%k%q"), u"k"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(c.got, c.expected) << Show(c.got);
  char16_t out[8];
  // A format made only of "%" converts nothing and returns 0.
  EXPECT_EQ(swscanf(u"12", u"%"), 0);
  EXPECT_EQ(swscanf(u"12", u"%I6", out), 0);
  // The set runs to the format's end as "[12", which matches all of "12" and stores one field.
  EXPECT_EQ(swscanf(u"12", u"%[12", out), 1) << "an unclosed set ends at the format's end";
  EXPECT_EQ(std::u16string(out), u"12");
}

TEST(Format, PercentNWritesNothing) {
  int written = -1;
  // %n adds no text to the output and leaves its argument untouched.
  EXPECT_EQ(Fmt(u"ab%ncd", &written), u"abcd");
  EXPECT_EQ(written, -1);
}

TEST(Format, StringObjectsAndArraysCanBePassedDirectly) {
  CString name(u"Oslo");
  char16_t array[] = u"NO";
  // Both the CString and the array go through the variable arguments and print as %s text.
  EXPECT_EQ(Fmt(u"%s, %s", name, array), u"Oslo, NO");
}

TEST(Format, BoundedFormsAlwaysTerminate) {
  char16_t buffer[8];
  // Filling with '#' shows any unit that a call writes past its count.
  std::fill(std::begin(buffer), std::end(buffer), u'#');

  // Fits: length returned, terminated.
  EXPECT_EQ(swprintf(buffer, 8, u"%d", 1234567), 7);
  EXPECT_EQ(std::u16string(buffer), u"1234567");

  // Exactly the buffer size (no room for the terminator) and beyond: -1, cut and terminated.
  EXPECT_EQ(_snwprintf(buffer, 8, u"%s", u"12345678"), -1);
  EXPECT_EQ(std::u16string(buffer), u"1234567");
  EXPECT_EQ(swprintf(buffer, 4, u"%s", u"abcdefgh"), -1);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  // Index 4 still holds '5' from the earlier "1234567": a count of 4 wrote only "abc" and the
  // terminator at 3.
  EXPECT_EQ(buffer[4], u'5') << "nothing written past the count";

  // A count of zero writes nothing and returns -1.
  EXPECT_EQ(swprintf(buffer, 0, u"x"), -1);
  // _scwprintf only counts: "abc-12345" is 9 units.
  EXPECT_EQ(_scwprintf(u"%s-%d", u"abc", 12345), 9);
}

TEST(Format, WsprintfStopsAtTheDeviceLimit) {
  std::u16string big(3000, u'x');
  std::u16string buffer(2048, u'#');
  int n = wsprintf(buffer.data(), u"%s", big.c_str());
  // wsprintf stops at 1023 units, terminates at 1023 and leaves index 1024 untouched, though the
  // buffer has 2048 units.
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(buffer[1023], u'\0');
  EXPECT_EQ(buffer[1024], u'#');
}

TEST(Format, VaListForms) {
  auto viaVaList = [](const char16_t* format, ...) {
    char16_t buffer[64];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, 64, format, args);
    va_end(args);
    return std::make_pair(n, std::u16string(buffer));
  };
  auto [n, text] = viaVaList(u"%s=%u", u"count", 3u);
  // The va_list form returns the same count as the direct form: "count=3" is 7 units.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(text, u"count=3");
}

}  // namespace
