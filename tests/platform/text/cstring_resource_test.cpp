// CString's string-table loading, through the modules area's LoadStringW.
#include <win/cstring.h>

#include <gtest/gtest.h>

#include <string>

#include "temp_device.h"

namespace {

using CStringResourceTest = qor::test::DeviceTest;

// Builds the u16string from the pointer plus GetLength, so a comparison covers exactly the stored
// length and does not stop at an earlier terminator.
std::u16string Text(const CString& s) { return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength())); }

TEST_F(CStringResourceTest, LoadsFromTheProgramsStringTable) {
  CString s(u"unchanged");
  // String 7 is in the test program's string table and string 9999 is not, so one id of each kind
  // covers success and failure.
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_EQ(Text(s), u"Grüße from the table");

  EXPECT_FALSE(s.LoadString(9999));
  EXPECT_EQ(Text(s), u"Grüße from the table") << "a missing string leaves the text as it was";

  // Constructing from MAKEINTRESOURCE(id) loads that string; a missing id gives an empty string,
  // not an error.
  EXPECT_EQ(Text(CString(MAKEINTRESOURCE(7))), u"Grüße from the table");
  EXPECT_TRUE(CString(MAKEINTRESOURCE(9999)).IsEmpty());
}

TEST_F(CStringResourceTest, LongStringsAreNotCut) {
  CString s;
  // A nullptr module loads from the program itself; string 8 is 600 units long and must arrive
  // whole, ending in "6789".
  ASSERT_TRUE(s.LoadString(nullptr, 8));
  ASSERT_EQ(s.GetLength(), 600);
  EXPECT_EQ(s.Right(4), u"6789");
}

}  // namespace
