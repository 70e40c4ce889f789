// The UTF-16 C runtime's string, case and number functions.
#include <win/text.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

TEST(WideString, CopyConcatenateSearch) {
  char16_t buffer[32];
  wcscpy(buffer, u"Qor");
  wcscat(buffer, u" Weather");
  EXPECT_EQ(wcslen(buffer), 11u);
  EXPECT_EQ(std::u16string(buffer), u"Qor Weather");

  // wcsncat appends at most one unit here and then terminates.
  wcsncat(buffer, u"!!!", 1);
  EXPECT_EQ(std::u16string(buffer), u"Qor Weather!");

  char16_t padded[6];
  std::fill(std::begin(padded), std::end(padded), u'#');
  // wcsncpy pads with nulls up to its count of 5; index 5 is past the count and keeps its '#'.
  wcsncpy(padded, u"ab", 5);
  EXPECT_EQ(std::u16string(padded, 6), std::u16string(u"ab\0\0\0#", 6));
  // Copying 3 units of a longer source writes no terminator, so index 3 still holds padding from
  // the call above.
  wcsncpy(padded, u"abcdefgh", 3);
  EXPECT_EQ(padded[3], u'\0') << "the earlier padding stays";

  const char16_t* path = u"\\Windows\\Ambrel.dll";
  EXPECT_EQ(wcschr(path, u'\\'), path);
  EXPECT_EQ(wcsrchr(path, u'\\'), path + 8);
  // wcschr also finds the terminator itself, at the end of the text.
  EXPECT_EQ(wcschr(path, u'\0'), path + wcslen(path));
  EXPECT_EQ(wcschr(path, u'#'), nullptr);
  EXPECT_EQ(wcsstr(path, u"Ambrel"), path + 9);
  EXPECT_EQ(wcsstr(path, u"ambrel"), nullptr);
  // An empty search text matches at the start.
  EXPECT_EQ(wcsstr(path, u""), path);
  EXPECT_EQ(wcspbrk(path, u".#"), path + 15);
  EXPECT_EQ(wcsspn(u"123abc", u"0123456789"), 3u);
  EXPECT_EQ(wcscspn(u"abc;def", u";"), 3u);

  char16_t* copy = _wcsdup(path);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(wcscmp(copy, path), 0);
  std::free(copy);
  EXPECT_EQ(_wcsdup(nullptr), nullptr);
}

TEST(WideString, ComparisonSignsAndCase) {
  EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_GT(wcscmp(u"abc", u"ab"), 0);
  // é is 0xE9 and z is 0x7A, so é sorts after z only when units are compared unsigned.
  EXPECT_GT(wcscmp(u"\u00E9", u"z"), 0) << "units compare unsigned";
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);

  EXPECT_EQ(_wcsicmp(u"Ambrel.DLL", u"ambrel.dll"), 0);
  EXPECT_EQ(_wcsicmp(u"ÉTÉ", u"été"), 0);
  EXPECT_EQ(_wcsicmp(u"МОСКВА", u"москва"), 0);
  EXPECT_LT(_wcsicmp(u"apple", u"Banana"), 0);
  // '_' is 0x5F; lower-casing 'A' gives 0x61, so '_' sorts first, whereas with 'A' left as 0x41 it
  // would sort last.
  EXPECT_LT(_wcsicmp(u"_", u"A"), 0) << "both sides lower-cased before comparing";
  EXPECT_EQ(_wcsnicmp(u"SELECTx", u"selecty", 6), 0);
  EXPECT_EQ(lstrcmpiW(u"US", u"us"), 0);
  // A null pointer sorts before any string, and two nulls are equal.
  EXPECT_EQ(lstrcmpiW(nullptr, u"a"), -1);
  EXPECT_EQ(lstrcmpiW(nullptr, nullptr), 0);
  EXPECT_EQ(_stricmp("Deflate", "DEFLATE"), 0);
  EXPECT_LT(_strnicmp("abc", "ABD", 3), 0);
}

TEST(WideString, CaseMappingBeyondAscii) {
  EXPECT_EQ(towlower(u'A'), u'a');
  EXPECT_EQ(towupper(u'\u00E9'), u'\u00C9');
  EXPECT_EQ(towlower(u'\u0416'), u'\u0436');  // Cyrillic Zhe
  EXPECT_EQ(towupper(u'\u03C9'), u'\u03A9');  // Greek omega
  EXPECT_EQ(towlower(u'1'), u'1');
  EXPECT_EQ(towlower(char16_t(0xD83D)), char16_t(0xD83D)) << "surrogates are left alone";
  EXPECT_EQ(towlower(static_cast<int>('Q')), 'q');

  char16_t text[] = u"Saint-Étienne, ÅLESUND";
  // Only the first 5 units are lowered, which turns "Saint" into "saint".
  CharLowerBuffW(text, 5);
  EXPECT_EQ(std::u16string(text), u"saint-Étienne, ÅLESUND") << "only the count given";
  EXPECT_EQ(std::u16string(CharUpperW(text)), u"SAINT-ÉTIENNE, ÅLESUND");
  EXPECT_EQ(std::u16string(_wcslwr(text)), u"saint-étienne, ålesund");
  // A character passed in place of the pointer comes back upper-cased in that same form.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(ULONG_PTR(u'q')))), ULONG_PTR(u'Q'));

  EXPECT_TRUE(iswspace(u' ') && iswspace(u'\t') && iswspace(u'\u00A0') && iswspace(u'\u3000'));
  EXPECT_FALSE(iswspace(u'x'));
  EXPECT_TRUE(iswalpha(u'\u00E9') && iswalpha(u'Ж'));
  // U+0663 is an Arabic-Indic digit, yet iswdigit rejects it.
  EXPECT_FALSE(iswdigit(u'\u0663')) << "digits are ASCII only";
  EXPECT_TRUE(iswxdigit(u'F') && !iswxdigit(u'g'));
  EXPECT_TRUE(iswupper(u'É') && iswlower(u'é'));
}

TEST(WideString, NumbersInTheDevicesLongRange) {
  struct Case {
    const char16_t* text;
    int base;
    long value;
    size_t consumed;
  };
  // Base 0 reads "0x" as hex and a leading 0 as octal ("017" is 15). "0xg" in base 16 takes only
  // the "0", "zz" in base 36 is 35 * 36 + 35 = 1295, and "abc" in base 10 takes nothing. Overflow
  // is clamped to the device's 32-bit LONG, but end still moves past every digit.
  const Case cases[] = {
      {u"  42xyz", 10, 42, 4},    {u"-17", 10, -17, 3},          {u"+8", 10, 8, 2},
      {u"0x1F", 16, 31, 4},       {u"0x1F", 0, 31, 4},           {u"017", 0, 15, 3},
      {u"0xg", 16, 0, 1},         {u"zz", 36, 1295, 2},          {u"abc", 10, 0, 0},
      {u"2147483647", 10, 2147483647L, 10},
      {u"2147483648", 10, 2147483647L, 10},  // clamped to LONG_MAX of the device
      {u"-2147483649", 10, -2147483647L - 1, 11},
  };
  for (const Case& c : cases) {
    char16_t* end = nullptr;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed);
  }
  errno = 0;
  // Overflow returns the largest value and sets ERANGE; errno is cleared first so that only this
  // call can set it.
  EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295ul);
  EXPECT_EQ(errno, ERANGE);
  // As with strtoul, the minus sign negates the value, so "-1" wraps to 4294967295.
  EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295ul);
  EXPECT_EQ(_wtoi(u" -12abc"), -12);
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(_wtol(u"99999999999"), 2147483647L);

  char16_t* end = nullptr;
  // Parsing stops at the degree sign, so end points to it.
  EXPECT_DOUBLE_EQ(wcstod(u" 1.5e2°", &end), 150.0);
  EXPECT_EQ(*end, u'°');
  EXPECT_DOUBLE_EQ(_wtof(u"-0.25"), -0.25);
  EXPECT_DOUBLE_EQ(wcstod(u"x", &end), 0.0);
}

TEST(WideString, Win32FormsTolerateNull) {
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"four"), 4);
  char16_t buffer[6];
  // With a count of 6, lstrcpynW copies 5 units and a terminator.
  EXPECT_EQ(std::u16string(lstrcpynW(buffer, u"truncated", 6)), u"trunc");
  EXPECT_EQ(std::u16string(lstrcpynW(buffer, nullptr, 6)), u"");
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
  EXPECT_EQ(lstrcmpW(u"a", u"b"), -1);
}

}  // namespace
