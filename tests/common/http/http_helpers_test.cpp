// The HTTP client's small helpers: form encoding, the header block and the remembered connection
// answer.
#include "http/connection_answer.h"
#include "http/request_encoding.h"
#include "temp_device.h"

#include <win/kernel.h>
#include <win/registry.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds the pairs in the order given, so the encoded body keeps that order.
std::string Encode(std::initializer_list<std::pair<const char16_t*, const char16_t*>> fields) {
  NAME_VALUE_LIST list;
  for (const auto& field : fields) AddNameValuePair(&list, field.first, field.second);
  return EncodeFormFields(&list);
}

// Only letters, digits, '-' and '_' pass unchanged, a space becomes '+', and every other unit is
// percent-escaped. U+0141 is not safe, so it is escaped, and its low byte 0x41 is written as %41.
// Empty names and values still get their '='.
TEST(RequestEncoding, FormFieldsKeepOnlySafeUnitsAsTheyAre) {
  struct Case {
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> fields;
    const char* body;
  } cases[] = {
      {{{u"a b", u"x/y"}}, "a+b=x%2Fy"},
      {{{u"name", u"\u0141"}}, "name=%41"},  // only the low byte of a unit travels
      {{{u"k", u"AZaz09-_"}}, "k=AZaz09-_"},
      {{{u"k", u"a.b~c*d&e=f%"}}, "k=a%2Eb%7Ec%2Ad%26e%3Df%25"},
      {{{u"one", u"1"}, {u"two", u""}, {u"", u"3"}}, "one=1&two=&=3"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.fields), c.body);
  // A null list encodes to an empty body, the same as an empty list.
  EXPECT_EQ(EncodeFormFields(nullptr), "");
}

// Each pair becomes "name: value", the pairs are joined by CRLF, and the form content type always
// comes last. A null list yields that line alone.
TEST(RequestEncoding, TheHeaderBlockEndsWithTheFormContentTypeAndHasNoOuterLineBreaks) {
  EXPECT_EQ(std::u16string(BuildHeaderBlock(nullptr)), u"Content-Type: application/x-www-form-urlencoded");
  NAME_VALUE_LIST headers;
  AddNameValuePair(&headers, u"Accept", u"*/*");
  AddNameValuePair(&headers, u"X-Key", u"");
  EXPECT_EQ(std::u16string(BuildHeaderBlock(&headers)),
            u"Accept: */*\r\nX-Key: \r\nContent-Type: application/x-www-form-urlencoded");
}

// A null list is refused, a null value is stored as an empty one, and enumeration follows
// insertion order.
TEST(NameValuePairs, KeepOrderAndAreCleared) {
  NAME_VALUE_LIST list;
  EXPECT_FALSE(AddNameValuePair(nullptr, u"a", u"b"));
  ASSERT_TRUE(AddNameValuePair(&list, u"b", u"2"));
  ASSERT_TRUE(AddNameValuePair(&list, u"a", nullptr));
  std::u16string seen;
  EnumNameValuePairs(&list, [](const NAME_VALUE_PAIR* pair, void* context) {
    *static_cast<std::u16string*>(context) += std::u16string(pair->name) + u"=" + std::u16string(pair->value) + u";";
  }, &seen);
  EXPECT_EQ(seen, u"b=2;a=;");
  // Both clearing and freeing leave the list empty and reusable.
  ClearNameValuePairs(&list);
  EXPECT_TRUE(list.empty());
  AddNameValuePair(&list, u"c", u"3");
  FreeNameValuePairs(&list);
  EXPECT_TRUE(list.empty());
}

using ConnectionAnswer = qor::test::DeviceTest;

// Writes straight into the key the remembered answer is read from. The ASSERT in this void helper
// only leaves the helper, not the test.
void SetValue(const char16_t* name, DWORD value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Qor Software House\\Shared\\Weather", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

// An answer is kept with the tick count when it was given and stays valid for 300000 ms: 299000 ms
// later it is found, and 301000 ms later it is not.
TEST_F(ConnectionAnswer, IsValidForFiveMinutesAfterItWasGiven) {
  DWORD answer = 99;
  EXPECT_FALSE(GetRememberedConnectionAnswer(&answer));
  ASSERT_TRUE(RememberConnectionAnswer(1));
  ASSERT_TRUE(GetRememberedConnectionAnswer(&answer));
  EXPECT_EQ(answer, 1u);
  // The device clock runs on meanwhile: a second of margin either side of the limit.
  qor::kernel::AdvanceTickCount(299000);
  EXPECT_TRUE(GetRememberedConnectionAnswer(&answer));
  qor::kernel::AdvanceTickCount(2000);
  EXPECT_FALSE(GetRememberedConnectionAnswer(&answer));

  ASSERT_TRUE(RememberConnectionAnswer(0));
  ASSERT_TRUE(GetRememberedConnectionAnswer(&answer));
  EXPECT_EQ(answer, 0u);
  // A give time ahead of the current tick count is rejected, and so is a stored answer of 2 even
  // with a current time. A null output pointer also returns false.
  SetValue(u"ConnTime", GetTickCount() + 60000);  // given "later than now"
  EXPECT_FALSE(GetRememberedConnectionAnswer(&answer));
  SetValue(u"ConnTime", GetTickCount());
  SetValue(u"ConnAnswer", 2);
  EXPECT_FALSE(GetRememberedConnectionAnswer(&answer));
  EXPECT_FALSE(GetRememberedConnectionAnswer(nullptr));
}

}  // namespace
