// Forecasts the service stored are put into the program's own storage before its first page is
// drawn: a forecast already delivered is kept, and a damaged stored value is passed over.
#include "binding/stored_forecast.h"
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "component/weather_client.h"
#include "interfaces/IWeatherStorage.h"
#include "service_library.h"
#include "servicestore/forecast_values.h"
#include "streams/byte_storage.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test follows cities, writes serialised forecasts under the service's Forecasts key, then
// checks what PutStoredForecasts moved into the weather storage. SetUp loads the service library
// and adds the single source every followed city uses.
class StoredForecasts : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    tessoly_test::LoadServiceLibrary(device_);
    sourceId_ = tessoly_test::AddSource(u"Pages", u"\\pages.tpl");
    ASSERT_NE(sourceId_, 0u);
    GetFavoritesList().Load();
  }
  void TearDown() override {
    // Storage can return null, and the check skips the clearing then; clearing here and unloading
    // the globals keep one test's forecasts out of the next.
    if (auto* storage = Storage()) storage->Clear();
    GetFavoritesList().RemoveAll();
    GetWeatherGlobals().Unload();
  }
  // Each call creates a new object by name; callers check for null.
  IWeatherStorage* Storage() { return GetWeatherGlobals().CreateObjectAs<IWeatherStorage>(u"WeatherStorage"); }
  // A request id of 0 marks a city that was never asked for.
  void Follow(DWORD id, DWORD requestId) {
    auto* city = new CFavoriteCity;
    city->id = id;
    city->Name = u"City";
    ASSERT_TRUE(city->SetSource(sourceId_, TRUE, u"code"));
    city->FindSource(sourceId_)->RequestID = requestId;
    city->ChosenSource = sourceId_;
    GetFavoritesList().Add(city);
  }
  // A forecast object of the request with `items` hourly items of today (a stored forecast
  // keeps no past days), with a reference.
  IWeatherData* MakeForecast(DWORD requestId, int items) {
    auto* data = GetWeatherGlobals().CreateObjectAs<IWeatherData>(u"WeatherData");
    if (!data) return nullptr;
    // This AddRef is the reference handed to the caller, who releases it; each item's own
    // reference is dropped once it is added.
    data->AddRef();
    data->SetRequestId(static_cast<INT32>(requestId));
    for (int i = 0; i < items; ++i) {
      auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
      if (!info) break;
      info->AddRef();
      SYSTEMTIME date{};
      GetLocalTime(&date);
      info->SetDate(&date);
      info->SetHour(i);
      // Item i holds 10 + i, so the item count tells which copy of a forecast ended up in storage.
      info->SetValue(2, 10 + i, 0);
      data->AddItem(info);
      info->Release();
    }
    return data;
  }
  void WriteStored(DWORD requestId, const BYTE* bytes, DWORD size) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The bytes go in under the request id, so a value can be stored under an id other than the
    // one saved inside it.
    ASSERT_TRUE(qor::ambrel::WriteForecastChunks(key, requestId, bytes, size));
    RegCloseKey(key);
  }
  void StoreForecast(DWORD requestId, int items) {
    IWeatherData* data = MakeForecast(requestId, items);
    ASSERT_NE(data, nullptr);
    CByteStorage stream;
    // The forecast is serialised into memory, and those bytes become the stored value.
    ASSERT_EQ(data->Save(&stream), S_OK);
    data->Release();
    WriteStored(requestId, stream.GetBuffer(), stream.GetSize());
  }
  INT32 ItemsInStorage(DWORD requestId) {
    // The storage lock is held while reading; -1 tells a missing forecast apart from an empty one.
    CWeatherStorageLock lock;
    IWeatherData* data = Storage()->GetWeatherData(static_cast<INT32>(requestId));
    return data ? data->GetCount() : -1;
  }

  DWORD sourceId_ = 0;
};

TEST_F(StoredForecasts, EachFavouritesStoredForecastIsPutOnce) {
  Follow(2950159, 77);
  Follow(2643743, 78);
  Follow(2988507, 0);  // never asked for: no request
  StoreForecast(77, 3);
  StoreForecast(78, 5);
  ASSERT_NE(Storage(), nullptr);
  // Only 77 and 78 count: the third city has request id 0 and nothing stored.
  EXPECT_EQ(PutStoredForecasts(GetWeatherGlobals(), GetFavoritesList()), 2);
  EXPECT_EQ(ItemsInStorage(77), 3);
  EXPECT_EQ(ItemsInStorage(78), 5);
  // The first followed city now shows the forecast put under its request 77.
  const CComPtr<IWeatherData> shown = GetFavoritesList().GetAt(0)->GetWeatherData(0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetRequestId(), 77);
  // The second call finds both forecasts present and puts none again.
  EXPECT_EQ(PutStoredForecasts(GetWeatherGlobals(), GetFavoritesList()), 0) << "both are there already";
}

TEST_F(StoredForecasts, AForecastTheServiceSentIsKept) {
  Follow(2950159, 77);
  StoreForecast(77, 3);
  IWeatherData* delivered = MakeForecast(77, 8);
  ASSERT_NE(delivered, nullptr);
  {
    CWeatherStorageLock lock;
    // The delivered eight-item forecast is in storage before the stored three-item one is offered.
    ASSERT_EQ(Storage()->PutWeatherData(delivered), S_OK);
  }
  delivered->Release();
  EXPECT_EQ(PutStoredForecasts(GetWeatherGlobals(), GetFavoritesList()), 0);
  EXPECT_EQ(ItemsInStorage(77), 8);
}

TEST_F(StoredForecasts, MissingOrDamagedStoredValuesAreSkipped) {
  Follow(2950159, 77);  // nothing stored
  Follow(2643743, 78);  // a few bytes that are no forecast
  Follow(2988507, 79);  // the saved form of another request's forecast
  const BYTE garbage[] = {1, 2, 3, 4, 5};
  // Five bytes that cannot be read as a forecast.
  WriteStored(78, garbage, sizeof(garbage));
  IWeatherData* other = MakeForecast(80, 2);
  ASSERT_NE(other, nullptr);
  CByteStorage stream;
  ASSERT_EQ(other->Save(&stream), S_OK);
  other->Release();
  // This value holds request 80 but is stored under 79.
  WriteStored(79, stream.GetBuffer(), stream.GetSize());

  EXPECT_EQ(PutStoredForecasts(GetWeatherGlobals(), GetFavoritesList()), 0);
  // Neither 79 nor 80 receives the mismatched forecast.
  for (DWORD request : {77u, 78u, 79u, 80u}) EXPECT_EQ(ItemsInStorage(request), -1) << request;
}

}  // namespace
