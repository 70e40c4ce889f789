// The service's Schedule word and the scrambled proxy strings.
#include <gtest/gtest.h>

#include "registry_view.h"
#include "servicesettings/proxy_scrambler.h"
#include "servicesettings/service_settings.h"
#include "temp_device.h"

namespace {

using qor::ambrel::CProxyScrambler;
using qor::test::KeyView;

// The scrambling key as bytes; the key stream uses positions 0 to 34 of this array.
constexpr BYTE kKey[] = "5C1A93E7_2B4D_4F60_A8C3_7D92E0B41F68";

// The length prefix of a scrambled string: n XOR k, low byte first; n = 0 gives 35 43 31 41, the
// bytes ProxyScrambler.TwoEmptyStringsAreTheLengthKeyTwice expects.
std::vector<BYTE> LengthWord(uint32_t n) {
  const uint32_t k = 0x41314335;  // "5C1A" read as a little-endian number
  const uint32_t w = n ^ k;
  return {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8), static_cast<BYTE>(w >> 16), static_cast<BYTE>(w >> 24)};
}

class ServiceSettingsTest : public qor::test::DeviceTest {
 protected:
  // Each test gets its own settings object and, through DeviceTest, its own device.
  CServiceSettings settings_;

  std::pair<std::u16string, std::u16string> Proxies() {
    CString a, b;
    settings_.GetProxy(a, b);
    return {std::u16string(static_cast<LPCWSTR>(a)), std::u16string(static_cast<LPCWSTR>(b))};
  }
};

// Load on a device without the Settings key keeps the defaults and must not create the key.
TEST_F(ServiceSettingsTest, WithoutASettingsKeyTheDefaultsHoldAndNothingIsCreated) {
  settings_.Load();
  EXPECT_EQ(settings_.GetSchedule(), 0x1003Cu);
  EXPECT_EQ(Proxies(), std::make_pair(std::u16string(), std::u16string()));
  EXPECT_FALSE(KeyView(u"Settings").Exists());
}

TEST_F(ServiceSettingsTest, AMissingScheduleIsWrittenBackAndAStoredOneRead) {
  // Writing Proxy creates the Settings key, and with the key present Load writes the missing
  // Schedule back with its default.
  qor::test::PutBinary(u"Settings", u"Proxy", CProxyScrambler::Scramble({u"", u""}));
  settings_.Load();
  EXPECT_EQ(settings_.GetSchedule(), 0x1003Cu);
  EXPECT_EQ(KeyView(u"Settings").Dword(u"Schedule"), 0x1003Cu);

  // A stored 0 is read as 0 and not replaced by the default.
  qor::test::PutDword(u"Settings", u"Schedule", 0);
  settings_.Load();
  EXPECT_EQ(settings_.GetSchedule(), 0u);
  // 0x4001E splits into period 30 under kSchedulePeriodMask, with kScheduleRunModeBit1 set and
  // kScheduleOnNetwork clear.
  qor::test::PutDword(u"Settings", u"Schedule", 0x4001E);
  settings_.Load();
  EXPECT_EQ(settings_.GetSchedule() & kSchedulePeriodMask, 30u);
  EXPECT_TRUE(settings_.GetSchedule() & kScheduleRunModeBit1);
  EXPECT_FALSE(settings_.GetSchedule() & kScheduleOnNetwork);
}

TEST_F(ServiceSettingsTest, ProxyStringsAreReadFromTheScrambledValue) {
  qor::test::PutBinary(u"Settings", u"Proxy", CProxyScrambler::Scramble({u"proxy.example:8080", u"user:secret"}));
  settings_.Load();
  EXPECT_EQ(Proxies(), std::make_pair(std::u16string(u"proxy.example:8080"), std::u16string(u"user:secret")));
}

TEST(ProxyScrambler, TwoEmptyStringsAreTheLengthKeyTwice) {
  const auto bytes = CProxyScrambler::Scramble({u"", u""});
  EXPECT_EQ(bytes, (std::vector<BYTE>{0x35, 0x43, 0x31, 0x41, 0x35, 0x43, 0x31, 0x41}));
}

// The key stream, written out by hand: each byte of the characters XOR one key character, the
// position wrapping after 35 and running on into the second string.
TEST(ProxyScrambler, TheKeyPositionRunsOnIntoTheSecondString) {
  // Twenty characters are 40 bytes, more than the 35 key positions, so the position wraps inside
  // the first string.
  const std::u16string first(20, u'A');
  // U+00E9 has a low byte 0xE9 and a high byte 0, so both halves of a character are scrambled
  // separately.
  const std::u16string second = u"\u00e9Z";
  std::vector<BYTE> expected = LengthWord(20);
  int p = 0;
  // Low byte first, then the high byte, each with the next key position.
  auto put = [&](char16_t c) {
    expected.push_back(static_cast<BYTE>(c) ^ kKey[p]);
    p = (p + 1) % 35;
    expected.push_back(static_cast<BYTE>(c >> 8) ^ kKey[p]);
    p = (p + 1) % 35;
  };
  for (char16_t c : first) put(c);
  EXPECT_EQ(p, 5) << "40 bytes use positions 0-34 and 0-4";
  const auto length2 = LengthWord(2);
  // The length word always uses the fixed k and does not advance the key stream position.
  expected.insert(expected.end(), length2.begin(), length2.end());
  for (char16_t c : second) put(c);

  EXPECT_EQ(CProxyScrambler::Scramble({first.c_str(), second.c_str()}), expected);
  // The first character byte of the second string uses key position 5, '3'.
  EXPECT_EQ(expected[4 + 40 + 4], static_cast<BYTE>(0xE9 ^ '3'));

  // The reader returns the strings in order, and reading past the end gives an empty string.
  CProxyScrambler reader(expected.data(), static_cast<DWORD>(expected.size()));
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(reader.ReadString())), first);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(reader.ReadString())), second);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(reader.ReadString())), u"") << "past the end";
}

TEST(ProxyScrambler, DataThatEndsEarlyGivesWhatWasComplete) {
  const auto full = CProxyScrambler::Scramble({u"abcdef", u"xyz"});
  struct Case {
    size_t size;
    std::u16string first;
    std::u16string second;
  };
  // Size 9 is the 4-byte length, two whole characters and one lone byte; 16 completes "abcdef"; 18
  // cuts the second length word; 22 is 16 + 4 + 2, one character "x".
  const Case cases[] = {
      {0, u"", u""},       {3, u"", u""},         {4, u"", u""},
      {9, u"ab", u""},     // two characters and a lone byte
      {16, u"abcdef", u""}, {18, u"abcdef", u""}, {22, u"abcdef", u"x"},
      {full.size(), u"abcdef", u"xyz"},
  };
  for (const Case& c : cases) {
    CProxyScrambler reader(full.data(), static_cast<DWORD>(c.size));
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(reader.ReadString())), c.first) << c.size;
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(reader.ReadString())), c.second) << c.size;
  }
  // A length word far beyond the data reads only what is there.
  std::vector<BYTE> huge = LengthWord(0x7FFFFFFF);
  huge.push_back('h' ^ kKey[0]);
  huge.push_back(0 ^ kKey[1]);
  CProxyScrambler reader(huge.data(), static_cast<DWORD>(huge.size()));
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(reader.ReadString())), u"h");
}

// GetServiceSettings is shared by the whole process; creating another TempDevice resets it to the
// defaults, with no Load called.
TEST_F(ServiceSettingsTest, TheProcessSettingsStartAgainOnAnotherDevice) {
  qor::test::PutDword(u"Settings", u"Schedule", 5);
  GetServiceSettings().Load();
  EXPECT_EQ(GetServiceSettings().GetSchedule(), 5u);
  qor::test::TempDevice other;
  EXPECT_EQ(GetServiceSettings().GetSchedule(), 0x1003Cu);
}

}  // namespace
