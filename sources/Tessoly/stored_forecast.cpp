#include "stored_forecast.h"

#include "component/qor_component.h"
#include "registry/mutex_lock.h"
#include "store/ForecastValues.h"
#include "store/StoreKeys.h"
#include "streams/byte_storage.h"

IWeatherData* LoadStoredForecast(CQorComponent& component, UINT32 requestId) {
  if (requestId == 0) return nullptr;
  std::vector<BYTE> bytes;
  {
    // The service rewrites a forecast's chunks under this mutex: taken, the chunks read are of
    // one forecast, never half of an older one.
    CMutexLock lock(qor::ambrel::kWeatherMutex);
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
