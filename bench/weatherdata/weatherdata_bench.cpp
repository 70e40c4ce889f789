// Saving and loading a ten-day forecast (60 items) and storing it in the registry, each beside
// its floor: a memcpy of the same bytes, and one bare registry write of them.
#include <benchmark/benchmark.h>

#include <win/registry.h>

#include <cstring>
#include <vector>

#include "forecast_helpers.h"
#include "store/WeatherStore.h"
#include "temp_device.h"

namespace {

using qor::test::Date;

// One device for the whole run, its clock frozen so that no item goes stale.
qor::test::TempDevice& Device() {
  // Made on the first call and kept for the whole run, so every benchmark shares one device.
  static qor::test::TempDevice device;
  // The comma expression runs `FreezeDay` exactly once, on the first call, after the device is
  // made.
  static bool frozen = (qor::test::FreezeDay(2026, 3, 10), true);
  (void)frozen;
  return device;
}

const std::vector<uint8_t>& SavedForecast() {
  static const std::vector<uint8_t> bytes = [] {
    // The clock is frozen before the forecast is built, as in the save benchmark.
    Device();
    auto data = qor::test::TenDayForecast(Date(2026, 3, 10), 1);
    return qor::test::SavedBytes(data.get());
  }();
  return bytes;
}

void BM_SaveTenDayForecast(benchmark::State& state) {
  Device();
  auto data = qor::test::TenDayForecast(Date(2026, 3, 10), 1);
  CByteStorage out;
  for (auto _ : state) {
    // Seeking to 0 makes each save overwrite the same bytes instead of appending to the last one.
    out.Seek(0);
    if (FAILED(data->Save(&out))) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(out.GetBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * out.GetSize());
}
BENCHMARK(BM_SaveTenDayForecast);

void BM_LoadTenDayForecast(benchmark::State& state) {
  const auto& bytes = SavedForecast();
  CByteStorage in;
  // The saved bytes are written once; each iteration seeks back and loads them again into the same
  // object.
  in.Write(bytes.data(), static_cast<DWORD>(bytes.size()));
  auto data = qor::test::NewData();
  for (auto _ : state) {
    in.Seek(0);
    if (FAILED(data->Load(&in))) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(data->GetCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadTenDayForecast);

void BM_MemcpyOfTheSameBytes(benchmark::State& state) {
  const auto& bytes = SavedForecast();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    // This keeps the copy from being dropped as unused.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpyOfTheSameBytes);

// The store's write: save, delete the request's old values, write the chunks under the mutex.
void BM_StoreForecastInRegistry(benchmark::State& state) {
  Device();
  CWeatherStore store;
  const UINT32 client = store.RegisterClient(u"Bench", u"");
  REQUEST_REC request;
  request.sourceId = 1;
  request.cityCode = u"52.520|13.405";
  // The client and request are made once. The forecast is built with this request's id, so every
  // write replaces the values of the same request.
  const UINT32 requestId = store.AddRequest(client, request);
  auto data = qor::test::TenDayForecast(Date(2026, 3, 10), static_cast<INT32>(requestId));
  for (auto _ : state) store.WriteForecast(data.get());
  // Throughput counts the saved forecast's size, as the two floors do, so the figures compare.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SavedForecast().size()));
}
BENCHMARK(BM_StoreForecastInRegistry)->Unit(benchmark::kMicrosecond);

void BM_BareRegistryWriteOfTheSameBytes(benchmark::State& state) {
  Device();
  const auto& bytes = SavedForecast();
  HKEY key = nullptr;
  // Each iteration overwrites the same value "1" under this key.
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  for (auto _ : state) {
    if (RegSetValueExW(key, u"1", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS)
      state.SkipWithError("write failed");
  }
  RegCloseKey(key);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BareRegistryWriteOfTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
