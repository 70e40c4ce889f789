// VARIANT values: types as stored numbers, and what clearing and copying own.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Variant, TypeNumbersAreTheDevicesAndIntValuesRoundTrip) {
  EXPECT_EQ(VT_INT, 22);
  EXPECT_EQ(VT_BSTR, 8);
  EXPECT_EQ(VT_I4, 3);
  EXPECT_EQ(VT_BOOL, 11);
  // A VARIANT is 16 bytes here.
  EXPECT_EQ(sizeof(VARIANT), 16u);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  // The type tag and the value are set by hand, as the programs do.
  v.vt = VT_INT;
  v.intVal = -42;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  EXPECT_EQ(copy.vt, VT_INT);
  EXPECT_EQ(copy.intVal, -42);
}

TEST(Variant, CopiesAndClearsOwnTheirStrings) {
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"Sunny");
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  // The copy got its own string, not a second pointer to the same one.
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"Sunny");
  // Clearing frees the original's string and resets its type to VT_EMPTY. The copy's string is
  // unaffected.
  EXPECT_EQ(VariantClear(&text), S_OK);
  EXPECT_EQ(text.vt, VT_EMPTY);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"Sunny");
  // The copy owns its string, so it must be cleared too.
  VariantClear(&copy);
}

}  // namespace
