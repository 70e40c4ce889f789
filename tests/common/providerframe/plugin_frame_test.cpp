// The frame that both provider plug-ins share: location codes, receiver results, date numbers,
// records turned into items, and the provider object's fixed answers with a stand-in feed.
#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "data/WeatherUnits.h"
#include "providerframe/number_text.h"
#include "providerframe/plugin_location.h"
#include "providerframe/weather_plugin.h"
#include "temp_device.h"

#include <win/device_paths.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Null becomes empty, so cases without a code still print in failure messages.
std::string ToUtf8ForTest(const char16_t* text) { return qor::device::ToUtf8(text ? text : u""); }

TEST(PluginLocation, CoordinatesAsTheRequestCarriesThem) {
  struct Case {
    const char16_t* code;
    bool ok;
    const char16_t* latitude;
    const char16_t* longitude;
  };
  // Codes are latitude|longitude. Whole numbers are read as minutes and written in degrees with
  // three decimals, so 2460 gives 41.000 and -30 gives -0.500. Values with a decimal point pass
  // through as written. A missing '|', an empty half or a non-number fails, and then the outputs
  // are not checked.
  const Case cases[] = {
      {u"2460|-4800", true, u"41.000", u"-80.000"},  // whole minutes
      {u"41.5|-80.25", true, u"41.5", u"-80.25"},    // degrees, as they stand
      {u"-30|90", true, u"-0.500", u"1.500"},
      {u"55.75|-37.6", true, u"55.75", u"-37.6"},
      {u"2460", false, nullptr, nullptr},  // no '|'
      {u"", false, nullptr, nullptr},
      {u"24x0|100", false, nullptr, nullptr},  // minutes that are no number
      {u"|100", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    CString latitude(u"untouched"), longitude(u"untouched");
    EXPECT_EQ(qor::plugin::ReadLocation(c.code, &latitude, &longitude), c.ok) << ToUtf8ForTest(c.code);
    if (c.ok) {
      EXPECT_EQ(latitude, CString(c.latitude));
      EXPECT_EQ(longitude, CString(c.longitude));
    }
  }
  EXPECT_FALSE(qor::plugin::ReadLocation(nullptr, nullptr, nullptr));
}

TEST(PluginFrame, ReceiverResultsBecomeStatuses) {
  // Pairs of receiver result and expected status. Results 7, 8 and 0xFFFFFFFF all give status 1.
  const std::pair<DWORD, INT32> table[] = {{0, 3},  {1, 10}, {2, 11}, {3, 12}, {4, 13},
                                           {5, 7},  {6, 8},  {9, 14}, {7, 1},  {8, 1}, {0xFFFFFFFF, 1}};
  for (const auto& [result, status] : table) EXPECT_EQ(PluginStatusFromReceiver(result), status) << result;
}

TEST(PluginFrame, DateNumbersAreClampedIntoRealDates) {
  struct Case {
    INT32 number;
    WORD year, month, day;
  };
  // Parts out of range are clamped: month 13 becomes 12, day 99 becomes 31, and day 0 becomes 1.
  const Case cases[] = {{20080314, 2008, 3, 14}, {20081399, 2008, 12, 31}, {20080200, 2008, 2, 1}};
  for (const Case& c : cases) {
    const SYSTEMTIME date = PluginDate(c.number);
    EXPECT_EQ(date.wYear, c.year) << c.number;
    EXPECT_EQ(date.wMonth, c.month) << c.number;
    EXPECT_EQ(date.wDay, c.day) << c.number;
    EXPECT_EQ(date.wHour, 0) << c.number;
  }
}

TEST(PluginFrame, DecimalsSaturateInsteadOfOverflowing) {
  INT32 v = 0;
  // Leading spaces are skipped and reading stops at the first non-digit, here the comma. Twenty
  // digits saturate at INT32_MAX or INT32_MIN. Input with no digit, such as "x1" or a lone "-",
  // fails.
  EXPECT_TRUE(qor::plugin::ReadDecimal(" -25,", &v, nullptr));
  EXPECT_EQ(v, -25);
  EXPECT_TRUE(qor::plugin::ReadDecimal("99999999999999999999", &v, nullptr));
  EXPECT_EQ(v, INT32_MAX);
  EXPECT_TRUE(qor::plugin::ReadDecimal("-99999999999999999999", &v, nullptr));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(qor::plugin::ReadDecimal("x1", &v, nullptr));
  EXPECT_FALSE(qor::plugin::ReadDecimal("-", &v, nullptr));
  // Spaces around the number are accepted, a fraction is not.
  EXPECT_TRUE(qor::plugin::IsWholeDecimal(u" 12 ", &v));
  EXPECT_FALSE(qor::plugin::IsWholeDecimal(u"12.5", &v));
}

// Factories passed to AddPluginRecords. MakeNothing returns null so that the skipping path can be
// tested.
IWeatherInfo* MakeInfo() { return new CWeatherInfo(); }
IWeatherInfo* MakeNothing() { return nullptr; }

TEST(PluginFrame, RecordsBecomeItemsWithTheirValues) {
  PLUGIN_RECORD record;
  record.date = 20080314;
  record.hour = 15;
  record.units = 0x101;
  record.temperature = -2;
  record.windSpeed = 4;
  record.windDirection = 180;
  record.humidity = 80;
  record.condition = 8;
  PLUGIN_RECORD undated = record;
  // The copy with date 0 is not added, so only one of the two records becomes an item.
  undated.date = 0;
  undated.hour = 18;

  CWeatherData& data = *new CWeatherData();
  data.AddRef();
  EXPECT_EQ(AddPluginRecords({record, undated}, &data, &MakeInfo), 1);
  ASSERT_EQ(data.GetCount(), 1);
  IWeatherInfo* item = data.GetItem(0);
  SYSTEMTIME date;
  item->GetDate(&date);
  EXPECT_EQ(date.wYear, 2008);
  EXPECT_EQ(date.wMonth, 3);
  EXPECT_EQ(date.wDay, 14);
  EXPECT_EQ(item->GetHour(), 15);
  EXPECT_EQ(item->GetUnits(), 0x101u);
  // Each record field is stored as both the low and the high value of its kind, read in the
  // record's units 0x101.
  const std::pair<INT32, INT32> values[] = {{WEATHER_KIND_TEMPERATURE, -2}, {WEATHER_KIND_WIND_SPEED, 4},
                                            {WEATHER_KIND_WIND_DIRECTION, 180}, {WEATHER_KIND_HUMIDITY, 80},
                                            {WEATHER_KIND_SKY, 8}};
  for (const auto& [kind, value] : values) {
    INT32 low = 0, high = 0;
    EXPECT_TRUE(item->GetLowValue(kind, 0x101, &low));
    EXPECT_TRUE(item->GetHighValue(kind, 0x101, &high));
    EXPECT_EQ(low, value) << kind;
    EXPECT_EQ(high, value) << kind;
  }
  // Objects that cannot be made are skipped.
  EXPECT_EQ(AddPluginRecords({record}, &data, &MakeNothing), 0);
  data.Release();
}

// A feed that must never be asked for a transfer.
class CNoTransferFeed final : public CPluginFeed {
 public:
  LPCWSTR Name() const override { return u"Stand-in"; }
  LPCWSTR Description() const override { return u"A feed for tests"; }
  LPCWSTR HomePage() const override { return u"http://example.invalid"; }
  // Counts each call in `asked`, so a test can show that no request was ever built.
  CString RequestUrl(const CString&, const CString&, const SYSTEMTIME&, const SYSTEMTIME&) const override {
    ++asked;
    return CString(u"http://127.0.0.1:9/never");
  }
  FeedResult ReadAnswer(char*, DWORD, std::vector<PLUGIN_RECORD>*, INT32*) const override {
    return FeedResult::kFailed;
  }
  mutable std::atomic<int> asked{0};
};

class PluginObjectTest : public qor::test::DeviceTest {};

TEST_F(PluginObjectTest, FixedAnswersAndBadLocationsWithoutTransfer) {
  CNoTransferFeed feed;
  auto* plugin = new CWeatherPlugin(feed);
  IWeatherProvider* provider = plugin;
  // A new object has no references yet, so the first AddRef returns 1.
  EXPECT_EQ(provider->AddRef(), 1u);
  EXPECT_EQ(provider->GetCaps(), 1);
  EXPECT_EQ(provider->GetCodeTypes(), 1u);
  EXPECT_EQ(CString(provider->GetName()), CString(u"Stand-in"));
  EXPECT_EQ(CString(provider->GetHomePage()), CString(u"http://example.invalid"));
  EXPECT_EQ(provider->GetIcon(32, 32), nullptr);
  EXPECT_EQ(provider->Reserved1(), 0);
  int marker = 0;
  EXPECT_EQ(provider->Reserved2(&marker), &marker);
  provider->SetParam(2);
  EXPECT_EQ(provider->GetParam(), 2);

  void* out = nullptr;
  EXPECT_EQ(provider->QueryInterface(IID_IWeatherProvider, nullptr), E_INVALIDARG);
  EXPECT_EQ(provider->QueryInterface(IID_IWeatherInfo, &out), E_NOINTERFACE);
  // Asking for IUnknown gives back the same pointer with one more reference, which the next
  // Release takes back to 1.
  ASSERT_EQ(provider->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, provider);
  EXPECT_EQ(provider->Release(), 1u);

  // Without a data object the call fails outright. With one, bad codes still return S_OK and the
  // failure shows as status 6 in the data.
  EXPECT_EQ(provider->GetWeather(u"1|2", 0, nullptr), E_FAIL);
  CWeatherData& data = *new CWeatherData();
  data.AddRef();
  for (const char16_t* code : {u"", u"4150", u"x|y"}) {
    data.SetStatus(0);
    EXPECT_EQ(provider->GetWeather(code, 0, &data), S_OK);
    EXPECT_EQ(data.GetStatus(), 6) << ToUtf8ForTest(code);
  }
  data.SetStatus(0);
  // A non-zero flag is refused the same way, even with a valid code.
  EXPECT_EQ(provider->GetWeather(u"41.5|-80.25", 1, &data), S_OK);  // the flag is refused
  EXPECT_EQ(data.GetStatus(), 6);
  // `asked` staying 0 shows that none of these calls reached RequestUrl.
  EXPECT_EQ(feed.asked, 0);
  data.Release();
  EXPECT_EQ(provider->Release(), 0u);
}

}  // namespace
