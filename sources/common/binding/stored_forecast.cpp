#include "binding/stored_forecast.h"

#include "cities/favorites_list.h"
#include "component/weather_client.h"
#include "interfaces/IWeatherStorage.h"

#include "component/qor_component.h"
#include "registry/mutex_lock.h"
#include "servicestore/forecast_values.h"
#include "servicestore/store_keys.h"
#include "streams/byte_storage.h"

IWeatherData* LoadStoredForecast(CQorComponent& component, UINT32 requestId) {
  if (requestId == 0) return nullptr;
  std::vector<BYTE> bytes;
  {
    // The service rewrites a forecast's chunks under this mutex: taken, the chunks read are of
    // one forecast, never half of an older one.
    CMutexLock lock(qor::ambrel::kWeatherMutex);
    if (!lock.IsHeld()) return nullptr;
    HKEY forecasts = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, qor::ambrel::kForecastsKey, 0, KEY_READ, &forecasts) != ERROR_SUCCESS) return nullptr;
    bytes = qor::ambrel::ReadForecastChunks(forecasts, requestId);
    RegCloseKey(forecasts);
  }
  if (bytes.empty()) return nullptr;
  CByteStorage stream;
  if (!stream.Write(bytes.data(), static_cast<DWORD>(bytes.size()))) return nullptr;
  stream.Seek(0);
  auto* data = component.CreateObjectAs<IWeatherData>(u"WeatherData");
  if (!data) return nullptr;
  data->AddRef();
  if (FAILED(data->Load(&stream))) {
    data->Release();
    return nullptr;
  }
  return data;
}

int PutStoredForecasts(CQorComponent& component, CFavoritesList& favourites) {
  // The storage is the library's singleton: the pointer carries no reference of ours.
  auto* storage = component.CreateObjectAs<IWeatherStorage>(u"WeatherStorage");
  if (!storage) return 0;
  int put = 0;
  for (int i = 0; i < favourites.GetCount(); ++i) {
    const SOURCE_INFO* source = favourites.GetAt(i)->FindSource(0);
    const INT32 requestId = source ? static_cast<INT32>(source->RequestID) : 0;
    if (requestId == 0) continue;
    {
      CWeatherStorageLock lock;
      if (storage->GetWeatherData(requestId)) continue;
    }
    IWeatherData* data = LoadStoredForecast(component, static_cast<UINT32>(requestId));
    if (!data) continue;
    if (data->GetRequestId() == requestId) {
      // The service's own delivery may have come while the registry was read: it is as new.
      CWeatherStorageLock lock;
      if (!storage->GetWeatherData(requestId) && SUCCEEDED(storage->PutWeatherData(data))) ++put;
    }
    data->Release();
  }
  return put;
}
