// Conversion of values between unit flag words, and the field table that names the values.
#include <gtest/gtest.h>

#include <string>

#include "data/UnitConversion.h"
#include "data/WeatherFieldTable.h"
#include "data/WeatherUnits.h"

namespace {

// One check of ConvertWeatherValue: the unit class picks which part of the unit words matters, and
// the value must come out as expected when converted from the from word to the to word.
struct Case {
  INT32 unitClass;
  INT32 value;
  UINT32 from;
  UINT32 to;
  INT32 expected;
};

// Appended to each failing expectation so the report names the inputs of the case that failed;
// gtest already prints the expected value, so it is left out.
std::string Describe(const Case& c) {
  return "class " + std::to_string(c.unitClass) + " value " + std::to_string(c.value) + " from " +
         std::to_string(c.from) + " to " + std::to_string(c.to);
}

// Each word carries the code of a single quantity and zero for the other two, so cases below can
// combine words with | to show that conversion reads only the field of its own class.
constexpr UINT32 C = MakeWeatherUnits(WEATHER_TEMPERATURE_CELSIUS, 0, 0);
constexpr UINT32 F = MakeWeatherUnits(WEATHER_TEMPERATURE_FAHRENHEIT, 0, 0);
constexpr UINT32 K = MakeWeatherUnits(WEATHER_TEMPERATURE_KELVIN, 0, 0);
constexpr UINT32 HPA = MakeWeatherUnits(0, WEATHER_PRESSURE_HPA, 0);
constexpr UINT32 MMHG = MakeWeatherUnits(0, WEATHER_PRESSURE_MMHG, 0);
constexpr UINT32 INHG = MakeWeatherUnits(0, WEATHER_PRESSURE_INHG, 0);
constexpr UINT32 KT = MakeWeatherUnits(0, 0, WEATHER_WIND_KNOTS);
constexpr UINT32 MPS = MakeWeatherUnits(0, 0, WEATHER_WIND_MPS);
constexpr UINT32 KPH = MakeWeatherUnits(0, 0, WEATHER_WIND_KPH);
constexpr UINT32 MPH = MakeWeatherUnits(0, 0, WEATHER_WIND_MPH);
// Short class names keep each group of cases on one line.
constexpr INT32 T = WEATHER_UNIT_CLASS_TEMPERATURE;
constexpr INT32 P = WEATHER_UNIT_CLASS_PRESSURE;
constexpr INT32 W = WEATHER_UNIT_CLASS_WIND_SPEED;

// Both directions among Celsius, Fahrenheit and Kelvin are checked, with Kelvin taken as Celsius
// plus 273, so 0 C gives 273 and 273 K gives 0; the -40 cases hit the one point where Celsius and
// Fahrenheit agree, and equal words return the input unchanged.
TEST(UnitConversion, Temperature) {
  const Case cases[] = {
      {T, 20, C, F, 68},   {T, 68, F, C, 20},   {T, 0, C, K, 273},   {T, 273, K, C, 0},
      {T, 300, K, F, 81},  // 27 C -> floor(49.1) + 32
      {T, 32, F, K, 273},  {T, -40, C, F, -40}, {T, -40, F, C, -40}, {T, 0, F, C, -18},  // floor(-17.3)
      {T, -1, C, F, 30},   // floor(-1.3) + 32
      {T, 21, C, C, 21},   {T, 300, K, K, 300},
      // Codes the model doesn't know are left alone when they match, Celsius-like otherwise.
      {T, 15, 7, 7, 15},   {T, 15, 7, C, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertWeatherValue(c.unitClass, c.value, c.from, c.to), c.expected) << Describe(c);
}

// The pressure expectations follow the standard atmosphere of 1013 hPa, 760 mmHg and 29.92 inHg,
// with inches of mercury carried as hundredths; wind speeds round to the nearest whole unit, so 10
// m/s times 3.6 gives 36 km/h and 10 knots gives 5.14 m/s, which rounds to 5.
TEST(UnitConversion, PressureAndWindSpeedRoundHalfUp) {
  const Case cases[] = {
      {P, 1013, HPA, MMHG, 760}, {P, 1013, HPA, INHG, 2992}, {P, 760, MMHG, HPA, 1013},
      {P, 2992, INHG, MMHG, 760}, {P, 760, MMHG, INHG, 2992}, {P, 2992, INHG, HPA, 1013},
      {P, 1000, HPA, HPA, 1000},
      // A code of 3 or more on either side: unchanged.
      {P, 1013, MakeWeatherUnits(0, 3, 0), HPA, 1013}, {P, 1013, HPA, MakeWeatherUnits(0, 3, 0), 1013},
      {W, 10, MPS, KPH, 36}, {W, 10, KT, MPS, 5}, {W, 36, KPH, MPS, 10}, {W, 10, MPH, KPH, 16},
      {W, 20, KPH, KT, 11},  // 10.81
      {W, 37, KT, MPH, 43},  // 42.78
      {W, 9, MPS, MPH, 20},  // 20.25
      {W, -10, MPS, KPH, -36},
      {W, 4, KT, KT, 4},
      {W, 10, MakeWeatherUnits(0, 0, 4), KPH, 10},
      // Units of other quantities in the words don't matter.
      {W, 10, MPS | F | MMHG, KPH | C, 36},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertWeatherValue(c.unitClass, c.value, c.from, c.to), c.expected) << Describe(c);
}

// Only the temperature, pressure and wind speed classes convert; the three named other classes and
// the out-of-range class 9 all return 20, even though the words ask for Celsius to Fahrenheit.
TEST(UnitConversion, OtherClassesAreNeverConverted) {
  for (INT32 unitClass : std::initializer_list<INT32>{WEATHER_UNIT_CLASS_UNKNOWN, WEATHER_UNIT_CLASS_NONE,
                                                     WEATHER_UNIT_CLASS_DIRECTION, 9})
    EXPECT_EQ(ConvertWeatherValue(unitClass, 20, C, F), 20) << unitClass;
}

// The value is multiplied by the second argument and divided by the third, and halves round toward
// plus infinity, so 5 * 1 / 2 = 2.5 gives 3 while -5 * 1 / 2 = -2.5 gives -2.
TEST(UnitConversion, RatioRoundsHalfUpWithFloorDivision) {
  EXPECT_EQ(ConvertRatio(5, 1, 2), 3);    // 2.5 -> 3
  EXPECT_EQ(ConvertRatio(-5, 1, 2), -2);  // -2.5 -> -2 (half up)
  EXPECT_EQ(ConvertRatio(-7, 1, 2), -3);  // -3.5 -> -3
  // A zero numerator and a zero denominator both give 0 rather than failing.
  EXPECT_EQ(ConvertRatio(7, 0, 5), 0);
  EXPECT_EQ(ConvertRatio(7, 3, 0), 0);
  // Large values don't overflow the intermediate product.
  EXPECT_EQ(ConvertRatio(2000000000, 1, 2), 1000000000);
}

// GetWeatherFieldTable hands back one shared table, so two calls give the same pointer; each name
// maps to a kind, that kind's unit class and a variant, and the variants file plain windSpeed
// under 1 (low) and windGustSpeed under 2 (high).
TEST(WeatherFieldTable, NamesKindsClassesAndVariants) {
  const CWeatherFieldTable* table = GetWeatherFieldTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, GetWeatherFieldTable());

  struct Expect {
    const char* name;
    INT32 kind, unitClass, variant;
  };
  const Expect expected[] = {
      {"sky", 1, 1, 0},          {"tmpr", 2, 2, 0},           {"tmprLo", 2, 2, 1},
      {"tmprHi", 2, 2, 2},       {"humidity", 3, 1, 0},       {"humidityLo", 3, 1, 1},
      {"humidityHi", 3, 1, 2},   {"pressure", 4, 3, 0},       {"pressureLo", 4, 3, 1},
      {"pressureHi", 4, 3, 2},   {"windSpeed", 5, 4, 1},      {"windSpeedLo", 5, 4, 1},
      {"windSpeedHi", 5, 4, 2},  {"windGustSpeed", 5, 4, 2},  {"windDirection", 6, 5, 0},
      {"windDirectionLo", 6, 5, 1}, {"windDirectionHi", 6, 5, 2}, {"probPrecipitation", 7, 1, 0},
  };
  // Fields() must list the entries in exactly this order, and FindField must find each one by its
  // name.
  ASSERT_EQ(CWeatherFieldTable::Fields().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expect& e = expected[i];
    EXPECT_STREQ(CWeatherFieldTable::Fields()[i].name, e.name) << "table order";
    // Looked up through a copy so that the map compares text, not the literal's address.
    const std::string copy = e.name;
    const WEATHER_FIELD* field = table->FindField(copy.c_str());
    ASSERT_NE(field, nullptr) << e.name;
    EXPECT_EQ(field->kind, e.kind) << e.name;
    EXPECT_EQ(field->unitClass, e.unitClass) << e.name;
    EXPECT_EQ(field->variant, e.variant) << e.name;
  }
  // Lookup is case-sensitive and matches whole names only, so a different case, a prefix, an
  // extension, the empty string and null all give null.
  for (const char* missing : {"Sky", "TMPR", "tmprlo", "wind", "", "skyx"})
    EXPECT_EQ(table->FindField(missing), nullptr) << missing;
  EXPECT_EQ(table->FindField(nullptr), nullptr);
}

TEST(WeatherFieldTable, KindClassesAndUnitNames) {
  const CWeatherFieldTable* table = GetWeatherFieldTable();
  // Kinds 1 to 7 map to the classes of the matching fields above, and kinds outside that range,
  // including 0, 8 and -1, give class 0.
  const INT32 classes[] = {0, 1, 2, 1, 3, 4, 5, 1, 0};  // kinds 0..8; 0 and 8 unknown
  for (INT32 kind = 0; kind <= 8; ++kind) EXPECT_EQ(table->GetUnitClass(kind), classes[kind]) << kind;
  EXPECT_EQ(table->GetUnitClass(-1), 0);

  // FindUnitName returns the unit class for each of the three unit names and 0 for a name in the
  // wrong case or without the Units suffix; the strings are copies for the same reason as the
  // field lookups.
  EXPECT_EQ(table->FindUnitName(std::string("tmprUnits").c_str()), 2);
  EXPECT_EQ(table->FindUnitName(std::string("pressureUnits").c_str()), 3);
  EXPECT_EQ(table->FindUnitName(std::string("windSpeedUnits").c_str()), 4);
  EXPECT_EQ(table->FindUnitName("tmprunits"), 0);
  EXPECT_EQ(table->FindUnitName("tmpr"), 0);
  EXPECT_EQ(CWeatherFieldTable::UnitNames().size(), 3u);
}

}  // namespace
