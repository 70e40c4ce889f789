// Collation by locale, with the flags the programs pass.
#include "locale_test_support.h"

#include "temp_device.h"

#include <gtest/gtest.h>

using namespace qor::test;

namespace {

// The fixture gives each test a device with the locales.
class StringCompare : public DeviceTest {};

// Results are the CSTR_ constants (1, 2 or 3), and 0 means failure. Lengths of -1 mean each string
// runs to its terminator.
TEST_F(StringCompare, CompareStringOrdersAsTheLocaleSorts) {
  struct Case {
    DWORD flags;
    const char16_t* a;
    const char16_t* b;
    int expected;
  } cases[] = {
      {0, u"apple", u"Banana", CSTR_LESS_THAN},  // letters before case
      {0, u"abc", u"ABC", CSTR_LESS_THAN},
      {NORM_IGNORECASE, u"abc", u"ABC", CSTR_EQUAL},
      {NORM_IGNORECASE, u"résumé", u"RESUME", CSTR_GREATER_THAN},
      {NORM_IGNORENONSPACE | NORM_IGNORECASE, u"résumé", u"RESUME", CSTR_EQUAL},
      {0, u"Zürich", u"Zurich", CSTR_GREATER_THAN},
      {0, u"a", u"", CSTR_GREATER_THAN},
  };
  // Both strings are printed on failure.
  for (const Case& c : cases)
    EXPECT_EQ(CompareStringW(kEnglishUs, c.flags, c.a, -1, c.b, -1), c.expected) << Utf8(c.a) << " " << Utf8(c.b);
  // Counts limit the compared text.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"abcdef", 3, u"abcxyz", 3), CSTR_EQUAL);
  // A null string with length -1 is an error, not an empty string.
  EXPECT_EQ(CompareStringW(kEnglishUs, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// VarBstrCmp returns VARCMP_ values, and a null BSTR compares as the empty string.
TEST_F(StringCompare, VarBstrCmpTreatsNullAsEmpty) {
  BSTR a = SysAllocString(u"Alpha");
  BSTR b = SysAllocString(u"alpha");
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(VarBstrCmp(a, b, kEnglishUs, NORM_IGNORECASE), VARCMP_EQ);
  // Without NORM_IGNORECASE, lowercase sorts first, as "abc" came before "ABC" above.
  EXPECT_EQ(VarBstrCmp(b, a, kEnglishUs, 0), VARCMP_LT);
  EXPECT_EQ(VarBstrCmp(a, nullptr, kEnglishUs, 0), VARCMP_GT);
  // A null BSTR and an allocated empty one are equal.
  EXPECT_EQ(VarBstrCmp(nullptr, empty, kEnglishUs, 0), VARCMP_EQ);
  SysFreeString(a);
  SysFreeString(b);
  SysFreeString(empty);
}

}  // namespace
