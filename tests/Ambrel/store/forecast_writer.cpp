// Another process writing one request's forecast into the device's store again and again, each
// write a new version, while the test and other writers use the same store.
// Usage: forecast_writer <request id> <versions>   (QOR_DEVICE_ROOT names the device)
#include "store/WeatherStore.h"
#include "versioned_forecast.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: forecast_writer <request id> <versions>\n");
    return 2;
  }
  const auto requestId = static_cast<UINT32>(std::strtoul(argv[1], nullptr, 10));
  const int versions = std::atoi(argv[2]);
  CWeatherStore store;
  store.Load();
  REQUEST_REC request;
  if (!store.GetRequest(requestId, request)) {
    std::fprintf(stderr, "forecast_writer: no request %u on this device\n", requestId);
    return 1;
  }
  for (int version = 1; version <= versions; ++version)
    store.WriteForecast(qor::test::VersionedForecast(requestId, version).get());
  return 0;
}
