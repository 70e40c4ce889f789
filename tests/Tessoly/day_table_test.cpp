// The ten-day table of a city: whole-day and hourly forecasts sorted into days of four parts
// from the city's local date, with the service library's own forecast objects.
#include "binding/weather_globals.h"
#include "day_table.h"
#include "service_library.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class DayTables : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    tessoly_test::LoadServiceLibrary(device_);
    data_ = GetWeatherGlobals().CreateObjectAs<IWeatherData>(u"WeatherData");
    ASSERT_NE(data_, nullptr);
    data_->AddRef();
  }
  void TearDown() override {
    for (CDayParts& day : table_) day.Clear();
    if (data_) data_->Release();
    GetWeatherGlobals().Unload();
  }
  // An item of 1 June 2026 + `day`, at `hour` (-1: the whole day), with that temperature.
  void Add(int day, int hour, int temperature, int sky = 2) {
    auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
    ASSERT_NE(info, nullptr);
    info->AddRef();
    SYSTEMTIME date{};
    date.wYear = 2026;
    date.wMonth = 6;
    date.wDay = static_cast<WORD>(1 + day);
    info->SetDate(&date);
    info->SetHour(hour);
    info->SetUnits(0x110);
    info->SetValue(TODAY_KIND_TEMPERATURE, temperature, 0);
    info->SetValue(TODAY_KIND_SKY, sky, 0);
    data_->AddItem(info);
    info->Release();
  }
  DayTable& Build(int hour = 10) {
    DayTable& table = table_;
    SYSTEMTIME local{};
    local.wYear = 2026;
    local.wMonth = 6;
    local.wDay = 1;
    local.wHour = static_cast<WORD>(hour);
    built_ = BuildDayTable(GetWeatherGlobals(), local, table, data_);
    return table;
  }
  static int Temperature(IWeatherInfo* info) {
    INT32 value = -999;
    if (info) info->GetValue(TODAY_KIND_TEMPERATURE, 0x110, &value);
    return value;
  }
  IWeatherData* data_ = nullptr;
  DayTable table_;
  bool built_ = false;
};

TEST_F(DayTables, HourlyItemsWinOverAWholeDayOnlyWhenThereAreTwoOrMore) {
  Add(0, -1, 30);  // day 0: a whole day and three hourly items -> the hourly ones
  Add(0, 3, 10);
  Add(0, 9, 12);
  Add(0, 15, 20);
  Add(1, -1, 31);  // day 1: a whole day and one hourly item -> the whole day
  Add(1, 15, 21);
  Add(2, 15, 22);  // day 2: one hourly item alone -> that item
  DayTable& table = Build();
  EXPECT_TRUE(built_);
  EXPECT_EQ(table[0].Count(), 3);
  EXPECT_EQ(Temperature(table[0].Part(0)), 10);
  EXPECT_EQ(Temperature(table[0].Part(1)), 12);
  EXPECT_EQ(Temperature(table[0].Part(2)), 20);
  EXPECT_EQ(table[1].Count(), 1);
  EXPECT_EQ(Temperature(table[1].Part(0)), 31);
  EXPECT_EQ(table[1].Part(0)->GetHour(), -1);
  EXPECT_EQ(table[2].Count(), 1);
  EXPECT_EQ(Temperature(table[2].Part(2)), 22);
  EXPECT_FALSE(table[3].HasData());
}

TEST_F(DayTables, ItemsBeforeTodayOrTenDaysAheadAreLeftOut) {
  Add(-1, 15, 5);
  Add(10, 15, 6);
  Add(9, 15, 7);
  DayTable& table = Build();
  EXPECT_TRUE(built_);
  EXPECT_FALSE(table[0].HasData());
  EXPECT_EQ(Temperature(table[9].Part(2)), 7);
  SYSTEMTIME date{};
  ASSERT_TRUE(table[9].GetDate(date));
  EXPECT_EQ(date.wDay, 10);
}

TEST_F(DayTables, ADayMergesIntoOneValueWithNightCodesTurnedToDay) {
  Add(0, 3, 8, 17);   // a clear night, stored by the service as code 17
  Add(0, 15, 21, 2);
  DayTable& table = Build();
  auto* merged = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
  ASSERT_NE(merged, nullptr);
  merged->AddRef();
  table[0].MergeToDay(merged);
  INT32 night = 0, day = 0, sky = 0;
  ASSERT_TRUE(GetNightDayValues(merged, TODAY_KIND_TEMPERATURE, 0x110, night, day));
  EXPECT_EQ(night, 8);
  EXPECT_EQ(day, 21);
  ASSERT_TRUE(merged->GetValue(TODAY_KIND_SKY, 0, &sky));
  EXPECT_EQ(sky, 2);
  merged->Release();
}

TEST_F(DayTables, NoForecastGivesEmptyDaysDatedFromToday) {
  DayTable table;
  SYSTEMTIME local{};
  local.wYear = 2026;
  local.wMonth = 6;
  local.wDay = 30;
  EXPECT_FALSE(BuildDayTable(GetWeatherGlobals(), local, table, nullptr));
  SYSTEMTIME date{};
  ASSERT_NE(table[1].Part(0), nullptr);
  table[1].Part(0)->GetDate(&date);
  EXPECT_EQ(date.wMonth, 7);
  EXPECT_EQ(date.wDay, 1);
}

}  // namespace
