// Nearest cities: the larger of the two differences counts, longitudes wrap at 180 degrees, and
// positions split into unsigned degrees and minutes with their hemisphere.
#include "addcity/city_distance.h"
#include "addcity/nearby_cities.h"
#include "addcity/nearest_cities.h"
#include "cities/qor_city.h"
#include "citydb/cities_db_schema.h"
#include "open_cities_db.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qor::test::Utf8;

// Builds a zeroed city record holding only a latitude and a longitude in arc minutes (600 is 10
// degrees), each copied as 4 bytes at its column's offset.
std::vector<BYTE> CityAt(LONG latitude, LONG longitude) {
  std::vector<BYTE> record(CITY_RECORD_SIZE, 0);
  std::memcpy(&record[CITY_LATITUDE], &latitude, 4);
  std::memcpy(&record[CITY_LONGITUDE], &longitude, 4);
  return record;
}

TEST(CityDistance, TheLargerDifferenceCountsAndLongitudesWrapAtTheDateLine) {
  const ARC_POINT fix{600, 10740};  // 10 N, 179 E
  struct Case {
    LONG latitude, longitude, distance;
  };
  // Each case is 120 arc minutes off in one or both directions. The date-line case differs by
  // 21480 raw, which wraps to 21600 - 21480 = 120.
  const Case cases[] = {
      {720, 10740, 120},    // 2 degrees north
      {600, 10620, 120},    // 2 degrees west
      {720, 10860, 120},    // 2 degrees north-east: not the sum
      {600, -10740, 120},   // 179 W, across the date line
      {600, 0, 10740},
      {-600, 10740, 1200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArcDistance(CityAt(c.latitude, c.longitude).data(), fix), c.distance) << c.latitude << " " << c.longitude;

  // CompareByDistance measures both records from this reference, so it must be set first.
  SetDistanceReference(fix);
  // Both across and north are 120 from the fix, so they compare equal. Far, at (0, 0), is 10740
  // away.
  const auto across = CityAt(600, -10740), north = CityAt(720, 10740), far = CityAt(0, 0);
  EXPECT_EQ(CompareByDistance(across.data(), north.data()), 0);
  EXPECT_LT(CompareByDistance(north.data(), far.data()), 0);
  EXPECT_GT(CompareByDistance(far.data(), north.data()), 0);
}

// The minutes are truncated: 0.8688 × 60 = 52.128 gives 52.
TEST(CityDistance, PositionsSplitIntoDegreesAndMinutes) {
  DEGREES_MINUTES south = SplitDegrees(-33.8688);
  EXPECT_EQ(south.degrees, 33u);
  EXPECT_EQ(south.minutes, 52u);
  EXPECT_TRUE(south.negative);
  DEGREES_MINUTES west = SplitArcMinutes(-10800);
  EXPECT_EQ(west.degrees, 180u);
  EXPECT_EQ(west.minutes, 0u);
  EXPECT_TRUE(west.negative);
  // 2443 = 40 × 60 + 43.
  DEGREES_MINUTES north = SplitArcMinutes(2443);
  EXPECT_EQ(north.degrees, 40u);
  EXPECT_EQ(north.minutes, 43u);
  EXPECT_FALSE(north.negative);
  // Both values are truncated toward zero. 40.7128 × 60 = 2442.77 gives 2442, and -74.006 × 60 =
  // -4440.36 gives -4440, not -4441.
  EXPECT_EQ(ArcPointFromDegrees(40.7128, -74.006).latitude, 2442);
  EXPECT_EQ(ArcPointFromDegrees(40.7128, -74.006).longitude, -4440);
}

class NearCitiesTest : public qor::test::OpenCitiesDbTest {};

TEST_F(NearCitiesTest, AGpsFixSortsEveryCityNearestFirst) {
  CNearestCities nearest(&database_);
  // SortFrom keeps its fix as the distance reference: 50.73 × 60 = 3043.8 gives 3043.
  EXPECT_EQ(nearest.SortFrom(ArcPointFromDegrees(50.73, 7.1)), 13u);  // near Bonn
  EXPECT_EQ(Utf8(nearest.GetRowText(0)), "Bonn");
  EXPECT_EQ(Utf8(nearest.GetRowText(1)), "Aachen");
  // A row past the last of the 13 gives the id 0.
  EXPECT_EQ(nearest.CityIdAt(13), 0u);
  EXPECT_EQ(GetDistanceReference().latitude, 3043);
}

TEST_F(NearCitiesTest, ACustomCityWithoutAPositionIsOfferedItsCountryByName) {
  CQorCity custom;
  custom.CountryID = 74;
  CNearbyCities nearby(&database_);
  ASSERT_EQ(nearby.Collect(custom), 7u);
  EXPECT_EQ(Utf8(nearby.GetRowText(0)), "Aachen");
  EXPECT_EQ(Utf8(nearby.GetRowText(6)), "Munich");
}

TEST_F(NearCitiesTest, ACustomCityWithAPositionIsOfferedTheNearestOfItsState) {
  CQorCity custom;
  custom.CountryID = 214;
  custom.StateID = 5;
  custom.Latitude = 2560;
  custom.Longitude = -4420;  // near Albany
  CNearbyCities nearby(&database_);
  ASSERT_EQ(nearby.Collect(custom), 2u);
  EXPECT_EQ(nearby.CityIdAt(0), 2u);
  EXPECT_EQ(nearby.CityIdAt(1), 1u);
  // The west longitude is kept shifted by a full circle: -4420 + 21600 = 17180.
  EXPECT_EQ(GetDistanceReference().longitude, 21600 - 4420);

  CQorCity empty;
  empty.CountryID = 999;
  EXPECT_EQ(nearby.Collect(empty), 0u);
  // An empty list also answers 0 for its first row.
  EXPECT_EQ(nearby.CityIdAt(0), 0u);
}

TEST_F(NearCitiesTest, AtMostTenNeighboursAreOffered) {
  CityDbContents contents = qor::test::SmallCitiesDb();
  // The fifteen cities sit (id) arc minutes south of the custom city, at -1520 to -1534, so their
  // distances rise with their ids.
  for (DWORD id = 20; id < 35; ++id) contents.cities.push_back({id, 12, 0, u"Outback", u"", static_cast<LONG>(-1500 - id), 8000, 0});
  OpenDatabase(contents);
  CQorCity custom;
  custom.CountryID = 12;
  custom.Latitude = -1500;
  custom.Longitude = 8000;
  CNearbyCities nearby(&database_);
  // Only the ten nearest, ids 20 to 29, are kept.
  ASSERT_EQ(nearby.Collect(custom), 10u);
  EXPECT_EQ(nearby.CityIdAt(0), 20u);
  EXPECT_EQ(nearby.CityIdAt(9), 29u);
}

}  // namespace
