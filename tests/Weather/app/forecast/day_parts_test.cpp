// A forecast grouped into days of four quarters: which periods a day keeps, where a period's day
// falls, what a day's summary shows, and how a value's range reads.
#include "forecast/day_parts.h"

#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "system_time.h"

#include <gtest/gtest.h>

namespace {

using qor::test::SystemTimeAt;

enum : int { SKY = 1, TEMPERATURE = 2, BOTH = 0, LOW = 1, HIGH = 2 };

class DayPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
    data_ = new CWeatherData;
  }
  void TearDown() override {
    data_->Release();
    SetWeatherInfoMaker(nullptr);
  }

  // A period of 2026-06-<day> at `hour` (-1: the whole day) with a sky code and temperatures.
  void Add(int day, int hour, int sky, int low, int high) {
    auto* info = new CWeatherInfo;
    info->AddRef();
    const SYSTEMTIME date = SystemTimeAt(2026, 6, static_cast<WORD>(day));
    info->SetDate(&date);
    info->SetHour(hour);
    info->SetValue(SKY, sky, BOTH);
    info->SetValue(TEMPERATURE, low, LOW);
    info->SetValue(TEMPERATURE, high, HIGH);
    data_->AddItem(info);
    info->Release();
  }

  CWeatherData* data_ = nullptr;
  CDayParts days_[FORECAST_DAYS];
};

TEST_F(DayPartsTest, PeriodsFallIntoTheirDaysAndQuarters) {
  Add(1, 3, 2, 10, 12);
  Add(1, 15, 4, 18, 24);
  Add(3, 9, 7, 14, 16);
  Add(11, 9, 7, 14, 16);  // the eleventh day is past the ten
  Add(31, 9, 2, 1, 2);    // May, before the start
  ASSERT_TRUE(GroupForecastByDay(SystemTimeAt(2026, 6, 1, 17, 30), days_, data_));
  EXPECT_EQ(days_[0].Count(), 2);
  EXPECT_NE(days_[0].Quarter(0), nullptr);
  EXPECT_FALSE(days_[0].Quarter(0)->IsEmpty()) << "3 o'clock is the night quarter";
  EXPECT_TRUE(days_[0].Quarter(1)->IsEmpty());
  EXPECT_FALSE(days_[0].Quarter(2)->IsEmpty()) << "15 o'clock is the day quarter";
  EXPECT_EQ(days_[1].Count(), 0);
  EXPECT_EQ(days_[2].Count(), 1);
  for (int d = 3; d < FORECAST_DAYS; ++d) EXPECT_EQ(days_[d].Count(), 0) << d;
  SYSTEMTIME date{};
  ASSERT_TRUE(days_[2].GetDate(&date));
  EXPECT_EQ(date.wDay, 3);
  EXPECT_FALSE(days_[1].GetDate(&date));
}

TEST_F(DayPartsTest, AWholeDayPeriodGivesWayToTwoHourlyOnes) {
  Add(1, -1, 3, 5, 15);  // day 0: one whole-day period and one hourly: the whole day stays
  Add(1, 9, 7, 8, 9);
  Add(2, -1, 3, 5, 15);  // day 1: two hourly periods: the whole day goes
  Add(2, 9, 7, 8, 9);
  Add(2, 15, 7, 10, 11);
  ASSERT_TRUE(GroupForecastByDay(SystemTimeAt(2026, 6, 1), days_, data_));
  ASSERT_EQ(days_[0].Count(), 1);
  EXPECT_EQ(days_[0].Quarter(0)->GetHour(), -1);
  EXPECT_EQ(days_[1].Count(), 2);
  EXPECT_TRUE(days_[1].Quarter(0)->IsEmpty());
}

TEST_F(DayPartsTest, TheSummaryShowsDayPicturesAndTheWholeRange) {
  Add(1, 3, 2, 8, 11);    // stored as the night code 17
  Add(1, 15, 4, 16, 23);  // nearest to the afternoon: its sky wins
  ASSERT_TRUE(GroupForecastByDay(SystemTimeAt(2026, 6, 1), days_, data_));
  CWeatherInfo* summary = new CWeatherInfo;
  summary->AddRef();
  ASSERT_TRUE(days_[0].MergeToDay(summary));
  INT32 sky = -1;
  ASSERT_TRUE(summary->GetValue(SKY, 0, &sky));
  EXPECT_EQ(sky, 4);
  int low = 0, high = 0;
  ASSERT_TRUE(GetValueRange(summary, TEMPERATURE, 0, &low, &high));
  EXPECT_EQ(low, 8);
  EXPECT_EQ(high, 23);
  summary->Release();

  // Only the night quarter: its night code becomes the day's picture (17 is clear, 2).
  data_->Release();
  data_ = new CWeatherData;
  Add(1, 3, 2, 8, 11);
  ASSERT_TRUE(GroupForecastByDay(SystemTimeAt(2026, 6, 1), days_, data_));
  summary = new CWeatherInfo;
  summary->AddRef();
  days_[0].MergeToDay(summary);
  ASSERT_TRUE(summary->GetValue(SKY, 0, &sky));
  EXPECT_EQ(sky, 2);
  summary->Release();
}

TEST_F(DayPartsTest, NoForecastFillsTenEmptyDays) {
  EXPECT_FALSE(GroupForecastByDay(SystemTimeAt(2026, 6, 1), days_, nullptr));
  for (const CDayParts& day : days_) {
    EXPECT_EQ(day.Count(), 0);
    EXPECT_NE(day.Quarter(3), nullptr);
  }
}

TEST(ValueRangeTest, OneValueStandsForBoth) {
  auto* info = new CWeatherInfo;
  info->AddRef();
  int low = 1, high = 1;
  EXPECT_FALSE(GetValueRange(info, TEMPERATURE, 0, &low, &high));
  EXPECT_FALSE(GetValueRange(nullptr, TEMPERATURE, 0, &low, &high));
  info->SetValue(TEMPERATURE, 7, HIGH);
  ASSERT_TRUE(GetValueRange(info, TEMPERATURE, 0, &low, &high));
  EXPECT_EQ(low, 7);
  EXPECT_EQ(high, 7);
  info->Release();
}

TEST(TemperatureUnitNameTest, LowFourBitsChoose) {
  EXPECT_EQ(std::u16string(TemperatureUnitName(0)), u"\u00B0C");
  EXPECT_EQ(std::u16string(TemperatureUnitName(0x301)), u"\u00B0F");
  EXPECT_EQ(std::u16string(TemperatureUnitName(0x12)), u"K");
  EXPECT_EQ(std::u16string(TemperatureUnitName(3)), u"");
}

}  // namespace
