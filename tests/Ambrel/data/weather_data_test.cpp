// A request's forecast: adding items, dropping old ones, and the saved byte form that the
// service stores in the registry and sends to other processes.
#include <gtest/gtest.h>

#include "data/SkyCodes.h"
#include "data/WeatherUnits.h"
#include "forecast_helpers.h"
#include "temp_device.h"

namespace {

using qor::test::Date;
using qor::test::LoadBytes;
using qor::test::MakeItem;
using qor::test::NewData;
using qor::test::NewInfo;
using qor::test::PutI32;
using qor::test::PutU16;
using qor::test::SavedBytes;

// Returns -1 when the item has no sky, because GetValue leaves its output untouched when the value
// is missing.
INT32 Sky(IWeatherInfo* item) {
  INT32 sky = -1;
  item->GetValue(WEATHER_KIND_SKY, 0, &sky);
  return sky;
}

// Every test runs on 10 March 2026 (a Tuesday), so "yesterday" is the 9th.
class WeatherDataTest : public qor::test::DeviceTest {
 protected:
  // Freezing the day makes the staleness rule, which drops items dated before yesterday, give the
  // same result on every run.
  void SetUp() override { qor::test::FreezeDay(2026, 3, 10); }
};

// The saved form written out by hand, field by field, from the record layout.
const std::vector<uint8_t> kGolden = {
    0x11, 0x00, 0x00, 0x00,  // request id 17
    0x03, 0x00, 0x00, 0x00,  // status 3 (done)
    0xEA, 0x07, 0x03, 0x00, 0x02, 0x00, 0x0A, 0x00,  // time: 2026, March, Tuesday, 10th
    0x08, 0x00, 0x1E, 0x00, 0x0F, 0x00, 0xFA, 0x00,  //       08:30:15.250
    0x02, 0x00, 0x00, 0x00,  // two items
    // item 1: 2026-03-10, hour 12, units 0x201 (Fahrenheit, hPa, km/h)
    0xEA, 0x07, 0x03, 0x00, 0x0A, 0x00,
    0x0C, 0x00, 0x00, 0x00,
    0x01, 0x02, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00,  // low: temperature 50
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x3D, 0x00, 0x00, 0x00,  // high: temperature 61
    // item 2: 2026-03-11, whole day, units 0
    0xEA, 0x07, 0x03, 0x00, 0x0B, 0x00,
    0xFF, 0xFF, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,                                                  // low: empty
    0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,  // high: wind 20
};

// Matches the time bytes of kGolden field by field; the weekday is set by hand because the request
// time is written and read back exactly as given.
SYSTEMTIME GoldenTime() {
  SYSTEMTIME t = Date(2026, 3, 10);
  t.wDayOfWeek = 2;
  t.wHour = 8;
  t.wMinute = 30;
  t.wSecond = 15;
  t.wMilliseconds = 250;
  return t;
}

// MakeItem takes a date, an hour (-1 for a whole day), a unit word, and kind, value, variant
// triples in which 1 and 2 put the value in the low or high list; the second item has only a high
// value, so its low list is written as a count of 0.
TEST_F(WeatherDataTest, SaveWritesTheGoldenBytes) {
  auto data = NewData();
  data->SetRequestId(17);
  data->SetStatus(3);
  const SYSTEMTIME time = GoldenTime();
  data->SetTime(&time);
  data->AddItem(MakeItem(Date(2026, 3, 10), 12, 0x201, {{2, 50, 1}, {2, 61, 2}}).get());
  data->AddItem(MakeItem(Date(2026, 3, 11), -1, 0, {{5, 20, 2}}).get());
  EXPECT_EQ(SavedBytes(data.get()), kGolden);
}

// Loading the golden bytes must restore every field, including the weekdays of items, whose dates
// carry no weekday in the stream.
TEST_F(WeatherDataTest, LoadReadsTheGoldenBytes) {
  auto data = NewData();
  ASSERT_EQ(LoadBytes(data.get(), kGolden), S_OK);
  EXPECT_EQ(data->GetRequestId(), 17);
  EXPECT_EQ(data->GetStatus(), 3);
  SYSTEMTIME time{};
  INT32 isSet = 0;
  data->GetTime(&time, &isSet);
  EXPECT_EQ(isSet, 1);
  EXPECT_EQ(std::memcmp(&time, &(const SYSTEMTIME&)GoldenTime(), sizeof time), 0);
  ASSERT_EQ(data->GetCount(), 2);
  IWeatherInfo* first = data->GetItem(0);
  EXPECT_EQ(first->GetHour(), 12);
  EXPECT_EQ(first->GetUnits(), 0x201u);
  INT32 value = 0;
  // The low value was stored as 50 in the item's Fahrenheit units, and a unit word of 0 reads
  // temperature as Celsius, so (50 - 32) * 5 / 9 gives 10; reading the high value with code 1
  // matches the item and returns 61 as stored.
  ASSERT_TRUE(first->GetLowValue(2, 0, &value));
  EXPECT_EQ(value, 10) << "50 F read in Celsius";
  ASSERT_TRUE(first->GetHighValue(2, 1, &value));
  EXPECT_EQ(value, 61);
  IWeatherInfo* second = data->GetItem(1);
  EXPECT_EQ(second->GetHour(), -1);
  SYSTEMTIME date{};
  second->GetDate(&date);
  EXPECT_EQ(date.wDay, 11);
  // 11 March 2026 is a Wednesday; the weekday is recomputed because an item saves only year, month
  // and day.
  EXPECT_EQ(date.wDayOfWeek, 3);
  EXPECT_FALSE(second->GetLowValue(5, 0, &value));
  ASSERT_TRUE(second->GetHighValue(5, 0, &value));
  EXPECT_EQ(value, 20);
  // Indexes past the end or below zero give null.
  EXPECT_EQ(data->GetItem(2), nullptr);
  EXPECT_EQ(data->GetItem(-1), nullptr);
}

// A larger forecast built by the helper must survive save, load and save again with identical
// bytes; every seventh item is then read through both objects for kinds 1 to 7 with the same unit
// word, comparing both the found flag and the value.
TEST_F(WeatherDataTest, TenDayForecastRoundTripsByteForByte) {
  auto data = qor::test::TenDayForecast(Date(2026, 3, 10), 42);
  ASSERT_EQ(data->GetCount(), 60);
  const auto saved = SavedBytes(data.get());
  ASSERT_FALSE(saved.empty());
  auto copy = NewData();
  ASSERT_EQ(LoadBytes(copy.get(), saved), S_OK);
  EXPECT_EQ(copy->GetCount(), 60);
  EXPECT_EQ(SavedBytes(copy.get()), saved);
  // And values read the same through both.
  for (INT32 i = 0; i < 60; i += 7) {
    for (INT32 kind = 1; kind <= 7; ++kind) {
      INT32 a = 0, b = 0;
      EXPECT_EQ(data->GetItem(i)->GetValue(kind, 0x210, &a), copy->GetItem(i)->GetValue(kind, 0x210, &b));
      EXPECT_EQ(a, b) << "item " << i << " kind " << kind;
    }
  }
}

// Each length shorter than the full golden form ends inside some field; the load must fail with
// E_FAIL and leave no items and request id 0, so neither the earlier contents nor a partial read
// survive.
TEST_F(WeatherDataTest, EveryCutOfTheSavedFormIsRefusedAndLeavesTheObjectCleared) {
  for (size_t cut = 0; cut < kGolden.size(); ++cut) {
    auto data = NewData();
    data->SetRequestId(5);
    data->AddItem(MakeItem(Date(2026, 3, 12), 3, 0, {{2, 1, 0}}).get());
    EXPECT_EQ(LoadBytes(data.get(), std::vector<uint8_t>(kGolden.begin(), kGolden.begin() + cut)),
              static_cast<HRESULT>(0x80004005))
        << "cut at " << cut;
    EXPECT_EQ(data->GetCount(), 0) << "cut at " << cut;
    EXPECT_EQ(data->GetRequestId(), 0) << "cut at " << cut;
  }
}

TEST_F(WeatherDataTest, DamagedCountsAreRefused) {
  // Offset 24 is the item count, after the 4-byte id, the 4-byte status and the 16-byte time; 28 +
  // 14 is the first item's low list count, after its 6 date bytes, 4-byte hour and 4-byte unit
  // word.
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  };
  const Case cases[] = {
      {"negative item count", 24, -1},
      {"item count beyond the data", 24, 0x7FFFFFFF},
      {"one item more than written", 24, 3},
      {"negative low list count", 28 + 14, -5},
      {"low list count beyond the data", 28 + 14, 1000000},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = kGolden;
    // Writes the replacement value little-endian over the 4 bytes at the offset, the byte order
    // the golden stream uses for its integers.
    for (int i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
    auto data = NewData();
    EXPECT_EQ(LoadBytes(data.get(), bytes), E_FAIL) << c.what;
    EXPECT_EQ(data->GetCount(), 0) << c.what;
  }
  auto data = NewData();
  // Load and Save both refuse a null stream.
  EXPECT_EQ(data->Load(nullptr), E_FAIL);
  EXPECT_EQ(data->Save(nullptr), E_FAIL);
}

// The first 24 golden bytes give a header with the id, status and time; a count of 3 and three
// hand-written items follow, each with one low temperature and an empty high list.
TEST_F(WeatherDataTest, LoadDropsAnItemWithABadHourAndKeepsTheRest) {
  std::vector<uint8_t> bytes(kGolden.begin(), kGolden.begin() + 24);
  PutI32(bytes, 3);
  auto item = [&](uint16_t day, int32_t hour, int32_t temperature) {
    PutU16(bytes, 2026);
    PutU16(bytes, 3);
    PutU16(bytes, day);
    PutI32(bytes, hour);
    PutI32(bytes, 0);
    PutI32(bytes, 1);
    PutI32(bytes, 2);
    PutI32(bytes, temperature);
    PutI32(bytes, 0);
  };
  item(10, 3, 1);
  // The record with hour 25 is read in full and then dropped, so the stream stays aligned and the
  // third item still loads.
  item(10, 25, 2);  // no such hour
  item(10, 3, 3);   // same day and hour as the first: loading keeps both, in stream order
  auto data = NewData();
  ASSERT_EQ(LoadBytes(data.get(), bytes), S_OK);
  ASSERT_EQ(data->GetCount(), 2);
  INT32 value = 0;
  data->GetItem(0)->GetLowValue(2, 0, &value);
  EXPECT_EQ(value, 1);
  data->GetItem(1)->GetLowValue(2, 0, &value);
  EXPECT_EQ(value, 3);
}

// One item at hour 3 with low sky code 2; AddItem would turn that into its night form 17, but Load
// keeps the stored code.
TEST_F(WeatherDataTest, LoadTakesNightSkiesAsTheyAre) {
  auto data = NewData();
  std::vector<uint8_t> bytes(kGolden.begin(), kGolden.begin() + 24);
  PutI32(bytes, 1);
  PutU16(bytes, 2026);
  PutU16(bytes, 3);
  PutU16(bytes, 10);
  PutI32(bytes, 3);
  PutI32(bytes, 0);
  PutI32(bytes, 1);
  PutI32(bytes, 1);
  PutI32(bytes, 2);
  PutI32(bytes, 0);
  ASSERT_EQ(LoadBytes(data.get(), bytes), S_OK);
  ASSERT_EQ(data->GetCount(), 1);
  INT32 sky = 0;
  ASSERT_TRUE(data->GetItem(0)->GetLowValue(1, 0, &sky));
  EXPECT_EQ(sky, 2);
}

// Save drops stale items from the object as well as from the stream, so with both items dated
// before the 9th the saved form is the 24-byte header and a count of 0, 28 bytes in all.
TEST_F(WeatherDataTest, ItemsOlderThanYesterdayAreNeitherSavedNorLoaded) {
  auto data = NewData();
  data->SetRequestId(9);
  data->AddItem(MakeItem(Date(2026, 3, 8), 12, 0, {{2, 1, 0}}).get());
  data->AddItem(MakeItem(Date(2025, 12, 31), 12, 0, {{2, 2, 0}}).get());
  const auto saved = SavedBytes(data.get());
  ASSERT_EQ(saved.size(), 28u);
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 24, saved.end()), (std::vector<uint8_t>{0, 0, 0, 0}))
      << "count 0 in the stream";
  EXPECT_EQ(data->GetCount(), 0) << "dropped from the object too";

  data->AddItem(MakeItem(Date(2026, 3, 9), 12, 0, {{2, 3, 0}}).get());    // yesterday: kept
  // Staleness goes by the date alone: hour 23 on the 8th is still before yesterday.
  data->AddItem(MakeItem(Date(2026, 3, 8), 23, 0, {{2, 4, 0}}).get());    // the day before: dropped
  data->AddItem(MakeItem(Date(2026, 3, 20), -1, 0, {{2, 5, 0}}).get());
  const auto kept = SavedBytes(data.get());
  EXPECT_EQ(data->GetCount(), 2);

  // Loading on a later day drops what has gone stale since.
  qor::test::FreezeDay(2026, 3, 15);
  auto later = NewData();
  ASSERT_EQ(LoadBytes(later.get(), kept), S_OK);
  ASSERT_EQ(later->GetCount(), 1);
  SYSTEMTIME date{};
  later->GetItem(0)->GetDate(&date);
  EXPECT_EQ(date.wDay, 20);
}

// Items are matched on date and hour: a later item with the same pair takes the earlier one's
// place in the array, while a different hour or a different day adds a new entry.
TEST_F(WeatherDataTest, AddItemReplacesTheSameDayAndHourAndSkipsEmptyItems) {
  auto data = NewData();
  EXPECT_EQ(data->AddItem(nullptr), E_FAIL);
  EXPECT_EQ(data->AddItem(NewInfo().get()), S_OK);
  EXPECT_EQ(data->GetCount(), 0) << "an empty item is not added";

  auto first = MakeItem(Date(2026, 3, 10), 12, 0, {{2, 1, 0}});
  auto second = MakeItem(Date(2026, 3, 10), 12, 0, {{2, 2, 0}});
  auto otherHour = MakeItem(Date(2026, 3, 10), 15, 0, {{2, 3, 0}});
  auto otherDay = MakeItem(Date(2026, 3, 11), 12, 0, {{2, 4, 0}});
  data->AddItem(first.get());
  data->AddItem(otherHour.get());
  data->AddItem(otherDay.get());
  data->AddItem(second.get());
  ASSERT_EQ(data->GetCount(), 3);
  EXPECT_EQ(data->GetItem(0), second.get()) << "replaced in place";
  EXPECT_EQ(data->GetItem(1), otherHour.get());
  EXPECT_EQ(data->GetItem(2), otherDay.get());

  // The array holds one reference per item; the replaced one was released.
  EXPECT_EQ(first->AddRef(), 2u);
  first->Release();
  EXPECT_EQ(second->AddRef(), 3u);
  second->Release();

  // Adding the held item again keeps it alive and counted once.
  data->AddItem(second.get());
  EXPECT_EQ(data->GetCount(), 3);
  EXPECT_EQ(second->AddRef(), 3u);
  second->Release();

  EXPECT_EQ(data->Clear(), S_OK);
  EXPECT_EQ(data->GetCount(), 0);
  // Clear releases the array's reference, leaving only the test's.
  EXPECT_EQ(second->AddRef(), 2u);
  second->Release();
}

// AddItem turns the sky code into its night form at the hours checked from 0 to 5, and leaves it
// as it is at hour 6, at hour 23 and for a whole day; at hour 1, codes 0, 6 and 17 have no night
// form and stay.
TEST_F(WeatherDataTest, NightHoursGetNightSkies) {
  struct Case {
    INT32 hour;
    INT32 sky;
    INT32 stored;
  };
  const Case cases[] = {{3, 2, 17}, {6, 2, 2}, {0, 1, 17}, {5, 5, 20}, {4, 7, 21}, {2, 16, 30},
                        {1, 0, 0},  {1, 6, 6}, {1, 17, 17}, {-1, 3, 3}, {23, 8, 8}};
  for (const Case& c : cases) {
    auto data = NewData();
    auto item = MakeItem(Date(2026, 3, 10), c.hour, 0, {{1, c.sky, 0}});
    data->AddItem(item.get());
    EXPECT_EQ(Sky(data->GetItem(0)), c.stored) << "hour " << c.hour << " sky " << c.sky;
  }
  // An item without a sky at night stays without one.
  auto data = NewData();
  data->AddItem(MakeItem(Date(2026, 3, 10), 2, 0, {{2, 1, 0}}).get());
  INT32 sky = 0;
  EXPECT_FALSE(data->GetItem(0)->GetValue(1, 0, &sky));
}

// Night forms: 1 becomes 17, 2 to 5 gain 15, 7 to 16 gain 14, and every other code from -1 to 31
// is returned as it is; no result rises above the larger of the code and kLastSkyCode.
TEST(SkyCodes, NightFormOfEveryCode) {
  for (INT32 code = -1; code <= 31; ++code) {
    INT32 expected = code;
    if (code == 1) expected = 17;
    if (code >= 2 && code <= 5) expected = code + 15;
    if (code >= 7 && code <= 16) expected = code + 14;
    EXPECT_EQ(qor::ambrel::NightSkyCode(code), expected) << code;
    EXPECT_LE(qor::ambrel::NightSkyCode(code), std::max(code, qor::ambrel::kLastSkyCode));
  }
}

// GetTime clears isSet and leaves the output alone until a time has been set; a null SetTime
// argument gives E_INVALIDARG.
TEST(WeatherDataFields, TimeIsReportedOnlyWhenSet) {
  auto data = NewData();
  SYSTEMTIME out = Date(1, 1, 1);
  INT32 isSet = 7;
  data->GetTime(&out, &isSet);
  EXPECT_EQ(isSet, 0);
  EXPECT_EQ(out.wYear, 1) << "left alone when not set";
  const SYSTEMTIME time = GoldenTime();
  EXPECT_EQ(data->SetTime(&time), S_OK);
  data->GetTime(&out, &isSet);
  EXPECT_EQ(isSet, 1);
  EXPECT_EQ(out.wMilliseconds, 250);
  EXPECT_EQ(data->SetTime(nullptr), E_INVALIDARG);
}

}  // namespace
