// One forecast item: its lists, converted reads, hour and date rules, and merging into another.
#include <gtest/gtest.h>

#include "data/WeatherUnits.h"
#include "forecast_helpers.h"

namespace {

using qor::test::Date;
using qor::test::MakeItem;
using qor::test::NewInfo;

// Calls GetValue, GetLowValue or GetHighValue through a member pointer; -12345 comes back when
// nothing is found, because the getters leave their output alone then, and present, when given,
// receives the found flag.
INT32 Read(bool (IWeatherInfo::*get)(INT32, UINT32, INT32*), IWeatherInfo* item, INT32 kind, UINT32 units = 0,
           bool* present = nullptr) {
  INT32 out = -12345;
  const bool found = (item->*get)(kind, units, &out);
  if (present != nullptr) *present = found;
  return out;
}

// A new item has year 0, hour -1 for a whole day, unit word 0 and no values.
TEST(WeatherInfo, StartsEmptyAsAWholeDayWithoutDate) {
  auto item = NewInfo();
  SYSTEMTIME date{};
  date.wYear = 99;
  item->GetDate(&date);
  EXPECT_EQ(date.wYear, 0);
  EXPECT_EQ(item->GetHour(), -1);
  EXPECT_EQ(item->GetUnits(), 0u);
  EXPECT_TRUE(item->IsEmpty());
  INT32 out = 77;
  EXPECT_FALSE(item->GetValue(2, 0, &out));
  EXPECT_EQ(out, 77) << "a missing value leaves out alone";
}

// LOW and HIGH each fill one list and BOTH fills both, while other variants are accepted and store
// nothing.
TEST(WeatherInfo, VariantsChooseTheListAndGetValueAveragesTowardZero) {
  auto item = NewInfo();
  item->SetValue(2, 10, WEATHER_VARIANT_LOW);
  item->SetValue(2, 15, WEATHER_VARIANT_HIGH);
  item->SetValue(3, -3, WEATHER_VARIANT_LOW);
  item->SetValue(3, -4, WEATHER_VARIANT_HIGH);
  item->SetValue(4, 1000, WEATHER_VARIANT_BOTH);
  item->SetValue(5, 8, WEATHER_VARIANT_HIGH);
  EXPECT_EQ(item->SetValue(6, 90, 3), S_OK) << "an unknown variant is accepted and stores nothing";
  EXPECT_EQ(item->SetValue(6, 90, -1), S_OK);

  bool present = false;
  // GetValue averages low and high with integer division, which truncates toward zero: (10 + 15) /
  // 2 = 12.5 gives 12 and (-3 + -4) / 2 = -3.5 gives -3; when only one list holds the kind, that
  // value is returned.
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 2), 12);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 3), -3);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 4), 1000);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 5), 8) << "only the high value is there";
  Read(&IWeatherInfo::GetValue, item.get(), 6, 0, &present);
  EXPECT_FALSE(present);
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, item.get(), 2), 10);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, item.get(), 2), 15);
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, item.get(), 4), 1000);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, item.get(), 4), 1000);
  Read(&IWeatherInfo::GetLowValue, item.get(), 5, 0, &present);
  EXPECT_FALSE(present);

  item->SetValue(2, 11, WEATHER_VARIANT_LOW);  // overwrites
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, item.get(), 2), 11);
  // A null output pointer makes the read fail even though the value exists.
  EXPECT_FALSE(item->GetValue(2, 0, nullptr));
  EXPECT_FALSE(item->IsEmpty());
}

// Values are kept in the unit word the item was made with; variant 0 in the MakeItem triples fills
// both lists.
TEST(WeatherInfo, ValuesAreStoredInTheItemsUnitsAndConvertedOnRead) {
  const UINT32 fahrenheitMph = MakeWeatherUnits(WEATHER_TEMPERATURE_FAHRENHEIT, WEATHER_PRESSURE_INHG, WEATHER_WIND_MPH);
  auto item = MakeItem(Date(2026, 3, 10), 12, fahrenheitMph,
                       {{2, 50, WEATHER_VARIANT_LOW}, {2, 68, WEATHER_VARIANT_HIGH}, {4, 2992, 0}, {5, 10, 1}, {6, 270, 0}});
  const UINT32 celsiusKph = MakeWeatherUnits(WEATHER_TEMPERATURE_CELSIUS, WEATHER_PRESSURE_HPA, WEATHER_WIND_KPH);
  // 50 F and 68 F read in Celsius give 10 and 20, averaging 15; 29.92 inHg gives 1013 hPa and 10
  // mph gives 16.09 km/h, rounded to 16, while in the item's own units the average is (50 + 68) /
  // 2 = 59.
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, item.get(), 2, celsiusKph), 10);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, item.get(), 2, celsiusKph), 20);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 2, celsiusKph), 15) << "converted first, then averaged";
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 4, celsiusKph), 1013);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 5, celsiusKph), 16);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 6, celsiusKph), 270) << "directions never convert";
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, item.get(), 2, fahrenheitMph), 59);
}

// Only -1 and 0 to 23 are accepted, and a refused hour leaves the old one in place.
TEST(WeatherInfo, HourMustBeAWholeDayOrAnHourOfTheDay) {
  auto item = NewInfo();
  EXPECT_EQ(item->SetHour(23), S_OK);
  for (INT32 bad : {24, -2, 100, INT32_MIN}) {
    EXPECT_EQ(item->SetHour(bad), E_FAIL) << bad;
    EXPECT_EQ(item->GetHour(), 23) << "the old hour stays";
  }
  EXPECT_EQ(item->SetHour(0), S_OK);
  EXPECT_EQ(item->SetHour(-1), S_OK);
  EXPECT_EQ(item->GetHour(), -1);
}

// SetDate stores year, month and day, clears the time of day and recomputes the weekday from the
// date, overriding the 6 passed in.
TEST(WeatherInfo, SetDateKeepsTheDayAndRecomputesTheWeekday) {
  auto item = NewInfo();
  SYSTEMTIME given = Date(2026, 3, 10);
  given.wDayOfWeek = 6;  // wrong on purpose
  given.wHour = 17;
  given.wMinute = 45;
  EXPECT_EQ(item->SetDate(&given), S_OK);
  SYSTEMTIME stored{};
  item->GetDate(&stored);
  EXPECT_EQ(stored.wYear, 2026);
  EXPECT_EQ(stored.wMonth, 3);
  EXPECT_EQ(stored.wDay, 10);
  EXPECT_EQ(stored.wDayOfWeek, 2) << "10 March 2026 is a Tuesday";
  EXPECT_EQ(stored.wHour, 0);
  EXPECT_EQ(stored.wMinute, 0);

  // No date, and a date the clock can't represent, are kept as given (time of day cleared).
  SYSTEMTIME none{};
  none.wDayOfWeek = 4;
  none.wHour = 3;
  item->SetDate(&none);
  item->GetDate(&stored);
  EXPECT_EQ(stored.wYear, 0);
  EXPECT_EQ(stored.wDayOfWeek, 4);
  EXPECT_EQ(stored.wHour, 0);
  SYSTEMTIME impossible = Date(2026, 2, 31);
  item->SetDate(&impossible);
  item->GetDate(&stored);
  EXPECT_EQ(stored.wMonth, 2);
  EXPECT_EQ(stored.wDay, 31);
  EXPECT_EQ(item->SetDate(nullptr), E_INVALIDARG);
}

// Merging into a fresh item copies the source's date, hour, unit word and every list, so reads in
// the same unit word return the values as stored; the target has no sky of its own, so the
// source's sky and hour are taken.
TEST(WeatherInfoMerge, IntoAnEmptyWholeDayTakesEverything) {
  const UINT32 units = MakeWeatherUnits(1, 0, 2);
  auto source = MakeItem(Date(2026, 3, 10), 9, units, {{1, 3, 0}, {2, 5, 1}, {2, 10, 2}, {6, 180, 0}});
  auto target = NewInfo();
  EXPECT_EQ(source->Merge(target.get(), 12), S_OK);
  SYSTEMTIME date{};
  target->GetDate(&date);
  EXPECT_EQ(date.wDay, 10);
  EXPECT_EQ(target->GetHour(), 9);
  EXPECT_EQ(target->GetUnits(), units);
  EXPECT_EQ(Read(&IWeatherInfo::GetValue, target.get(), 1), 3);
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, target.get(), 2, units), 5);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, target.get(), 2, units), 10);
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, target.get(), 6), 180);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, target.get(), 6), 180);
}

// With equal unit words, each low becomes the smaller of the two and each high the larger:
// temperature gets low min(5, 3) = 3 and high max(10, 8) = 10; humidity keeps its low of 60
// because 70 is higher, and precipitation, absent from the target, arrives as a high of 40.
TEST(WeatherInfoMerge, KeepsTheLowestLowsAndHighestHighs) {
  auto target = MakeItem(Date(2026, 3, 10), 12, 0, {{2, 5, 1}, {2, 10, 2}, {3, 60, 0}});
  auto source = MakeItem(Date(2026, 3, 10), 15, 0, {{2, 3, 1}, {2, 8, 2}, {3, 70, 1}, {7, 40, 2}});
  EXPECT_EQ(source->Merge(target.get(), 12), S_OK);
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, target.get(), 2), 3);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, target.get(), 2), 10);
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, target.get(), 3), 60);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, target.get(), 3), 60);
  EXPECT_EQ(Read(&IWeatherInfo::GetHighValue, target.get(), 7), 40);
  EXPECT_EQ(target->GetHour(), 12) << "no sky in the source: the hour stays";
}

// The sky whose hour is closer to the hour argument wins, and when the source's sky is taken the
// target also takes the source's hour.
TEST(WeatherInfoMerge, TheSkyOfThePeriodCloserToTheHourWins) {
  struct Case {
    INT32 targetHour;
    INT32 sourceHour;
    INT32 hour;
    bool targetHasSky;
    INT32 expectSky;
    INT32 expectHour;
  };
  // In the last case target hour 10 is 1 away from hour 9 and source hour 2 is 7 away, so the
  // target keeps sky 4 and hour 10.
  const Case cases[] = {
      {12, 14, 13, true, 4, 12},   // equally close: the target keeps its sky
      {12, 13, 13, true, 7, 13},   // the source is closer
      {12, 20, 13, false, 7, 20},  // the target has no sky: the source's is taken
      {-1, 20, 13, true, 7, 20},   // a whole-day target is farthest from any hour
      {12, -1, 13, true, 7, -1},   // a whole-day source counts as distance 0
      {10, 2, 9, true, 4, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.targetHour << " source " << c.sourceHour << " hour " << c.hour);
    auto target = MakeItem(Date(2026, 3, 10), c.targetHour, 0, {{2, 1, 0}});
    // The sky is set after MakeItem so that a case can leave the target without one; the
    // temperature given to MakeItem keeps the target from being empty.
    if (c.targetHasSky) target->SetValue(1, 4, 0);
    auto source = MakeItem(Date(2026, 3, 10), c.sourceHour, 0, {{1, 7, 0}});
    EXPECT_EQ(source->Merge(target.get(), c.hour), S_OK);
    EXPECT_EQ(Read(&IWeatherInfo::GetValue, target.get(), 1), c.expectSky);
    EXPECT_EQ(target->GetHour(), c.expectHour);
  }
}

// An empty source hands on only its date, and only when the year is 1900 or later; a null target
// fails with E_FAIL.
TEST(WeatherInfoMerge, EmptySourceOnlyGivesItsDateAndNullTargetFails) {
  auto source = NewInfo();
  SYSTEMTIME old = Date(1899, 12, 31);
  source->SetDate(&old);
  auto target = MakeItem(Date(2026, 3, 10), 5, 0x12, {{2, 1, 0}});
  EXPECT_EQ(source->Merge(target.get(), 0), S_OK);
  SYSTEMTIME date{};
  target->GetDate(&date);
  EXPECT_EQ(date.wYear, 2026) << "dates before 1900 are not handed on";

  SYSTEMTIME day = Date(2026, 4, 1);
  source->SetDate(&day);
  EXPECT_EQ(source->Merge(target.get(), 0), S_OK);
  target->GetDate(&date);
  EXPECT_EQ(date.wMonth, 4);
  EXPECT_EQ(target->GetUnits(), 0x12u) << "an empty source hands on nothing else";
  EXPECT_EQ(target->GetHour(), 5);
  EXPECT_EQ(source->Merge(nullptr, 0), E_FAIL);
}

// Variant 0 fills both lists, so the low list holds sky, temperature -7 and direction and the high
// list holds sky, temperature 3 and direction; each pair is an 8-byte kind and value, making the
// record 70 bytes.
TEST(WeatherInfoSaved, RecordRoundTripsAndRefusesBadInput) {
  auto item = MakeItem(Date(2026, 3, 10), 21, 0x231, {{1, 5, 0}, {2, -7, 1}, {2, 3, 2}, {6, 359, 0}});
  const auto bytes = qor::test::SavedBytes(item.get());
  // 6 date bytes, hour, units, then the low list (3 pairs) and the high list (3 pairs).
  ASSERT_EQ(bytes.size(), 6u + 4 + 4 + 4 + 3 * 8 + 4 + 3 * 8);

  CByteStorage stream;
  qor::test::Fill(stream, bytes);
  auto copy = NewInfo();
  ASSERT_EQ(copy->Load(&stream), S_OK);
  EXPECT_EQ(qor::test::SavedBytes(copy.get()), bytes);
  EXPECT_EQ(copy->GetHour(), 21);
  EXPECT_EQ(copy->GetUnits(), 0x231u);
  SYSTEMTIME date{};
  copy->GetDate(&date);
  EXPECT_EQ(date.wDayOfWeek, 2) << "the weekday is recomputed on load";

  EXPECT_EQ(item->Save(nullptr), E_FAIL);
  EXPECT_EQ(copy->Load(nullptr), E_FAIL);

  // Every cut fails.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CByteStorage shortStream;
    qor::test::Fill(shortStream, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    auto target = NewInfo();
    EXPECT_EQ(target->Load(&shortStream), E_FAIL) << "cut at " << cut;
  }

  // A record with hour 24 is read whole and refused; the fields read stay.
  std::vector<uint8_t> badHour;
  // The record reads 2026-03-11, hour 24, unit word 1, one low temperature of 30 and an empty high
  // list.
  qor::test::PutU16(badHour, 2026);
  qor::test::PutU16(badHour, 3);
  qor::test::PutU16(badHour, 11);
  qor::test::PutI32(badHour, 24);
  qor::test::PutI32(badHour, 1);
  qor::test::PutI32(badHour, 1);
  qor::test::PutI32(badHour, 2);
  qor::test::PutI32(badHour, 30);
  qor::test::PutI32(badHour, 0);
  CByteStorage badStream;
  qor::test::Fill(badStream, badHour);
  auto target = NewInfo();
  EXPECT_EQ(target->Load(&badStream), E_FAIL);
  // The position ends after the whole record, so a caller reading a list of items stays aligned,
  // which WeatherData's load relies on when it drops an item with a bad hour.
  EXPECT_EQ(badStream.GetPosition(), badHour.size());
  EXPECT_EQ(target->GetHour(), 24);
  // Unit word 1 matches the item's own, so 30 comes back unconverted.
  EXPECT_EQ(Read(&IWeatherInfo::GetLowValue, target.get(), 2, 1), 30);
}

}  // namespace
