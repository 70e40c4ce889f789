/*
 * Tests how registry values are stored and read back, using a key that CreateKey opens under
 * HKEY_LOCAL_MACHINE before each test and that is closed after it. Values go in through
 * RegSetValueEx or the helper setters. They come back through ReadValue, RegQueryValueEx,
 * RegEnumValue and ValueNames, so each test checks the write path against one or more read paths.
 * The tests cover exact bytes for any type, query buffer sizing, names that ignore case, order
 * after a rewrite, the unnamed value, deletion, enumeration and the limit on name length.
 */
#include "registry_test_util.h"

#include <temp_device.h>
#include <win/device_paths.h>

#include <cstring>

namespace {

using qor::test::CreateKey;
using qor::test::DwordBytes;
using qor::test::ReadValue;
using qor::test::ScopedKey;
using qor::test::SetDword;
using qor::test::ValueNames;

class RegistryValuesTest : public qor::test::DeviceTest {
 protected:
  // SetUp runs before every test and TearDown after it, so key_ is a valid handle for the whole
  // body of each test.
  void SetUp() override { key_ = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Values"); }
  void TearDown() override { RegCloseKey(key_); }
  HKEY key_ = nullptr;
};

std::vector<BYTE> Bytes(const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return std::vector<BYTE>(b, b + n);
}

TEST_F(RegistryValuesTest, ValuesKeepTheirTypeAndExactBytes) {
  const char16_t text[] = u"Z\u00fcrich";
  const char16_t multi[] = u"one\0two\0";  // REG_MULTI_SZ: strings, then an empty one
  // The array holds no zero, so sizeof gives 4 bytes and the REG_SZ value is stored without a
  // terminator; the read must return the same 4 bytes.
  const char16_t unterminated[] = {u'a', u'b'};
  std::vector<BYTE> binary(4096);
  // The cast keeps only the low byte of i * 7: i = 40 gives 280, which becomes 24. The 4096 bytes
  // therefore repeat in a varied pattern that any trimming or reformatting would break.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<BYTE>(i * 7);
  binary[0] = 0;  // embedded zeros are data, not ends
  // Each case is written under its name and type and then read back. The list includes a
  // zero-length value, a REG_DWORD of only 2 bytes and a type number that no constant names.
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  } cases[] = {
      {u"Dword", REG_DWORD, DwordBytes(0xDEADBEEF)},
      {u"Text", REG_SZ, Bytes(text, sizeof text)},
      {u"Multi", REG_MULTI_SZ, Bytes(multi, sizeof multi)},
      {u"Forecast", REG_BINARY, binary},
      {u"Empty", REG_BINARY, {}},
      {u"NoTerminator", REG_SZ, Bytes(unterminated, sizeof unterminated)},
      {u"ShortDword", REG_DWORD, {1, 2}},  // stored as given; readers decide what it means
      {u"OddType", 0x1234, {9}},
  };
  // Every value is written before any is read, so a write that disturbed an earlier value would
  // show up in the reads.
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueEx(key_, c.name, 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS)
        << qor::device::ToUtf8(c.name);
  for (const Case& c : cases) {
    SCOPED_TRACE(qor::device::ToUtf8(c.name));
    auto v = ReadValue(key_, c.name);
    EXPECT_EQ(v.error, ERROR_SUCCESS);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.bytes, c.bytes);
  }
}

TEST_F(RegistryValuesTest, BufferRulesOfQuery) {
  const char16_t text[] = u"Sunny";
  ASSERT_EQ(RegSetValueEx(key_, u"Sky", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);

  // No buffer: type and size only.
  DWORD type = 0, size = 0;
  // The value is queried as "sky", "Sky" and "SKY", so these calls also show that name lookups
  // ignore case. With null data, only the type and the size come back: 5 characters plus a
  // terminator, which is 12 bytes.
  EXPECT_EQ(RegQueryValueEx(key_, u"sky", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);

  // A short buffer: ERROR_MORE_DATA, the size needed, and the buffer untouched.
  BYTE small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  // size works both ways: it carries the buffer's capacity in (4) and the size the value needs out
  // (12).
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key_, u"Sky", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(small[0], 0xAA);

  // A larger buffer: the bytes and their count.
  BYTE large[64];
  size = sizeof large;
  // The type pointer may be null when the caller wants only the data.
  EXPECT_EQ(RegQueryValueEx(key_, u"SKY", nullptr, nullptr, large, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(std::memcmp(large, text, sizeof text), 0);

  // A data buffer without a size is refused; a DWORD read of a string is just bytes.
  EXPECT_EQ(RegQueryValueEx(key_, u"Sky", nullptr, nullptr, large, nullptr), ERROR_INVALID_PARAMETER);
  DWORD dword = 0;
  size = 4;
  // A 4-byte DWORD buffer is too small for the 12-byte string, so the call reports ERROR_MORE_DATA
  // and does not convert anything.
  EXPECT_EQ(RegQueryValueEx(key_, u"Sky", nullptr, nullptr, reinterpret_cast<BYTE*>(&dword), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(RegQueryValueEx(key_, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A nonzero size with null data is refused.
  EXPECT_EQ(RegSetValueEx(key_, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  // Sizes beyond what the store keeps are refused before a byte is read.
  EXPECT_EQ(RegSetValueEx(key_, u"Huge", 0, REG_BINARY, large, 0x7FFFFFFF), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(key_, u"Huge", 0, REG_BINARY, large, 0xFFFFFFFF), ERROR_INVALID_PARAMETER);
  // Neither refused write created the value, so "Huge" does not exist.
  EXPECT_EQ(RegQueryValueEx(key_, u"Huge", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValuesTest, RewritingAValueChangesTypeAndBytesButKeepsNameAndPlace) {
  ASSERT_EQ(SetDword(key_, u"First", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, u"Units", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, u"Last", 1), ERROR_SUCCESS);
  // The write under "UNITS" replaces the DWORD stored under "Units" with a string.
  ASSERT_EQ(qor::test::SetString(key_, u"UNITS", u"metric"), ERROR_SUCCESS);

  // The rewritten value keeps its first spelling and its place between First and Last.
  EXPECT_EQ(ValueNames(key_), (std::vector<std::u16string>{u"First", u"Units", u"Last"}));
  auto v = ReadValue(key_, u"units");
  EXPECT_EQ(v.type, REG_SZ);
  // "metric" is 6 characters plus a terminator, at 2 bytes each, which gives 14 bytes.
  EXPECT_EQ(v.bytes.size(), 14u);
}

TEST_F(RegistryValuesTest, TheUnnamedValueIsReachedByANullOrEmptyName) {
  // A null name writes the unnamed value. The empty name reads it on the next line and deletes it
  // after that.
  ASSERT_EQ(SetDword(key_, nullptr, 5), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(key_, u"").bytes, DwordBytes(5));
  EXPECT_EQ(RegDeleteValue(key_, u""), ERROR_SUCCESS);
  EXPECT_EQ(ReadValue(key_, nullptr).error, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValuesTest, DeleteValueRemovesOnlyThatValue) {
  ASSERT_EQ(SetDword(key_, u"a", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key_, u"b", 2), ERROR_SUCCESS);
  // Deleting "A" removes "a" because names ignore case, so the second delete finds nothing.
  EXPECT_EQ(RegDeleteValue(key_, u"A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key_, u"a"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ValueNames(key_), std::vector<std::u16string>{u"b"});
}

TEST_F(RegistryValuesTest, EnumValueGivesNameTypeAndDataWithTheSameBufferRules) {
  ASSERT_EQ(SetDword(key_, u"Checked", 1), ERROR_SUCCESS);
  ASSERT_EQ(qor::test::SetString(key_, u"CityCode", u"40.713|-74.006"), ERROR_SUCCESS);

  char16_t name[MAX_PATH];
  DWORD cch = MAX_PATH, type = 0, size = 0;
  // Values are enumerated in the order they were written, so index 1 is CityCode. "40.713|-74.006"
  // is 14 characters plus a terminator, at 2 bytes each, which gives 30 bytes. cch comes back as
  // the name's length without its terminator.
  ASSERT_EQ(RegEnumValue(key_, 1, name, &cch, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, cch), u"CityCode");
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 30u);

  BYTE data[8];
  size = sizeof data;
  // cch is reset before each call because the previous call overwrote it with a name length.
  cch = MAX_PATH;
  // The 8-byte buffer is short, so the call reports ERROR_MORE_DATA and still gives the 30 bytes
  // needed.
  EXPECT_EQ(RegEnumValue(key_, 1, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 30u);

  DWORD value = 0;
  size = 4;
  cch = MAX_PATH;
  ASSERT_EQ(RegEnumValue(key_, 0, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"Checked");
  EXPECT_EQ(value, 1u);
  cch = MAX_PATH;
  // Index 2 is past the two values. The null type, data and size pointers are accepted.
  EXPECT_EQ(RegEnumValue(key_, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryValuesTest, AValueNameLongerThan16383CharactersIsRefused) {
  const std::u16string longest(16383, u'v');
  const std::u16string tooLong(16384, u'v');
  EXPECT_EQ(SetDword(key_, longest.c_str(), 1), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key_, tooLong.c_str(), 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(ReadValue(key_, longest.c_str()).bytes, DwordBytes(1));
  EXPECT_EQ(ReadValue(key_, tooLong.c_str()).error, ERROR_FILE_NOT_FOUND);
}

}  // namespace
