// City records: the registry layout and its round trip, the time-zone block's size check, and
// filling a city from the database.
#include "cities/qor_city.h"
#include "citydb/fast_db.h"
#include "citydb/cities_db_schema.h"
#include "registry/vo_registry.h"
#include "small_cities_db.h"
#include "temp_device.h"

#include <win/registry.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each test saves and loads cities under the one `Cities` key that this fixture opens with both
// flags set.
class CityRecordTest : public qor::test::DeviceTest {
 protected:
  CVORegistry cities_{HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities", TRUE, TRUE};
};

// Every field gets a value other than its default, so a field that is not saved or loaded shows up
// as a mismatch. The negative latitude checks that signed values come back signed.
CQorCity SampleCity() {
  CQorCity city;
  city.OnMap = TRUE;
  city.id = 4711;
  city.StateID = 5;
  city.CountryID = 214;
  city.Latitude = -2032;
  city.Longitude = 9073;
  city.TimezoneID = 3;
  city.Timezone = qor::test::ZoneInfo(360, -60);
  city.Name = u"Sydney";
  city.Country = u"Australia";
  city.State = u"New South Wales";
  city.ShortCountry = u"AU";
  city.ShortState = u"NSW";
  city.DialCode = u"+61 2";
  city.NeighbourID = 12;
  return city;
}

TEST_F(CityRecordTest, StoredValuesRoundTrip) {
  CQorCity city = SampleCity();
  ASSERT_TRUE(city.Save(cities_));
  // The values other programs read, by name and type.
  CVORegistry key(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities\\4711", FALSE, FALSE);
  // `size` starts at one DWORD, so the query reads exactly the stored number.
  DWORD type = 0, value = 0, size = sizeof(value);
  ASSERT_EQ(RegQueryValueExW(key, u"Longitude", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 9073u);
  // With a null buffer and a size of zero, the query reports only the type and the size the value
  // needs. 172 is `sizeof(TIME_ZONE_INFORMATION)`.
  size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Timezone", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 172u);
  EXPECT_EQ(key.GetString(u"DialCode", nullptr), CString(u"+61 2"));
  // These values are only checked for existence. The data pointer is null, so the stale `size`
  // from the query above does not matter.
  for (LPCWSTR name : {u"OnMap", u"StateID", u"CountryID", u"Latitude", u"TimezoneID", u"NeighbourID"})
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);

  CQorCity loaded;
  ASSERT_TRUE(loaded.Load(cities_, 4711));
  EXPECT_TRUE(loaded.OnMap);
  EXPECT_EQ(loaded.Latitude, -2032);
  EXPECT_EQ(loaded.NeighbourID, 12u);
  EXPECT_EQ(loaded.Name, CString(u"Sydney"));
  EXPECT_EQ(loaded.ShortState, CString(u"NSW"));
  // The whole zone block is compared byte by byte, so bias, names and dates must all survive the
  // round trip.
  EXPECT_EQ(std::memcmp(&loaded.Timezone, &city.Timezone, 172), 0);
}

TEST_F(CityRecordTest, TimezoneOfAnyOtherSizeIsIgnored) {
  CQorCity city = SampleCity();
  ASSERT_TRUE(city.Save(cities_));
  // The sizes are one byte short and one byte over. The 0x5A filler would show if any of those
  // bytes were copied in.
  for (DWORD size : {171u, 173u}) {
    std::vector<BYTE> bytes(size, 0x5A);
    CVORegistry key(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities\\4711", FALSE, FALSE);
    key.SetBinary(u"Timezone", bytes.data(), size);
    CQorCity loaded;
    // `Bias` is preset to 99, so an all-zero result proves that `Load` clears a block of the wrong
    // size rather than leaving the old one.
    loaded.Timezone.Bias = 99;
    ASSERT_TRUE(loaded.Load(cities_, 4711));
    const TIME_ZONE_INFORMATION zero{};
    EXPECT_EQ(std::memcmp(&loaded.Timezone, &zero, 172), 0) << size;
  }
}

TEST_F(CityRecordTest, MissingKeyAndZeroIdentifier) {
  CQorCity city;
  // A city without a key still loads: the id is taken and the other fields stay empty. Only a zero
  // id or a null parent fails.
  EXPECT_TRUE(city.Load(cities_, 777));
  EXPECT_EQ(city.id, 777u);
  EXPECT_TRUE(city.Name.IsEmpty());
  EXPECT_FALSE(city.Load(cities_, 0));
  EXPECT_FALSE(city.Load(nullptr, 5));
  CQorCity nobody;
  EXPECT_FALSE(nobody.Save(cities_));
  // A parent key that is no longer open: the city's key cannot be made, and the save says so.
  HKEY closed = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Closed", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &closed, nullptr),
            ERROR_SUCCESS);
  // The handle is closed before use, so `Save` is handed a dead parent key.
  RegCloseKey(closed);
  CQorCity lost = SampleCity();
  EXPECT_FALSE(lost.Save(closed));
  // The failed saves must not have created a key named "0" under `Cities`.
  HKEY key;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities\\0", 0, KEY_READ, &key),
            ERROR_SUCCESS);
}

TEST_F(CityRecordTest, FilledFromTheDatabase) {
  const std::vector<BYTE> image = BuildCitiesDb(qor::test::SmallCitiesDb());
  CFastDB db;
  ASSERT_TRUE(db.Attach(image.data(), static_cast<DWORD>(image.size()), &GUID_CitiesDatabase));
  CQorCity city;
  city.OnMap = TRUE;
  // These presets show what `FillCityFromDatabase` overwrites: `OnMap` ends up FALSE, while
  // `NeighbourID` keeps its 55.
  city.NeighbourID = 55;
  ASSERT_TRUE(FillCityFromDatabase(&db, 3, &city));
  EXPECT_EQ(city.Name, CString(u"St. Louis"));
  EXPECT_EQ(city.State, CString(u"Missouri"));
  EXPECT_EQ(city.ShortState, CString(u"MO"));
  EXPECT_EQ(city.Country, CString(u"United States"));
  EXPECT_EQ(city.ShortCountry, CString(u"US"));
  EXPECT_EQ(city.DialCode, CString(u"+1 314"));
  EXPECT_EQ(city.Latitude, 2317);
  EXPECT_EQ(city.Longitude, -5412);
  EXPECT_EQ(city.Timezone.Bias, 360);
  EXPECT_FALSE(city.OnMap);
  EXPECT_EQ(city.NeighbourID, 55u);

  // No state record; no time-zone record (the block keeps what it had).
  CQorCity springfield;
  ASSERT_TRUE(FillCityFromDatabase(&db, 13, &springfield));
  EXPECT_TRUE(springfield.State.IsEmpty());
  EXPECT_TRUE(springfield.ShortState.IsEmpty());
  // With no state record, the dial code is the country's prefix and a space with nothing after it.
  EXPECT_EQ(springfield.DialCode, CString(u"+1 "));
  CQorCity sydney;
  // A preset bias of -600 that is still there afterwards shows that no time-zone record was
  // applied.
  sydney.Timezone.Bias = -600;
  ASSERT_TRUE(FillCityFromDatabase(&db, 12, &sydney));
  EXPECT_EQ(sydney.Timezone.Bias, -600);
  // An unknown id and a zero id both fail.
  EXPECT_FALSE(FillCityFromDatabase(&db, 999, &sydney));
  EXPECT_FALSE(FillCityFromDatabase(&db, 0, &sydney));
}

TEST_F(CityRecordTest, LocalTimeFollowsTheCitysZone) {
  CQorCity city;
  // A bias of 300 minutes means noon UTC in January gives 12 − 5 = 7. In July the test expects
  // daylight time, and the −60 daylight bias gives 8.
  city.Timezone = qor::test::ZoneInfo(300, -60);
  SYSTEMTIME utc{};
  utc.wYear = 2009;
  utc.wMonth = 1;
  utc.wDay = 15;
  utc.wHour = 12;
  SYSTEMTIME local{};
  city.GetLocalTime(&local, &utc);
  EXPECT_EQ(local.wHour, 7);
  utc.wMonth = 7;
  city.GetLocalTime(&local, &utc);
  EXPECT_EQ(local.wHour, 8);
}

}  // namespace
