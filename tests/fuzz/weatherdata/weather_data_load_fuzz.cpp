// Fuzz target: any bytes as a saved forecast. Load must never crash or read past the bytes;
// a form it accepts must save to bytes that load back to the same saved form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/WeatherData.h"
#include "streams/byte_storage.h"

namespace {

std::vector<uint8_t> Save(CWeatherData* data) {
  CByteStorage out;
  if (FAILED(data->Save(&out))) std::abort();
  const BYTE* begin = out.GetBuffer();
  return begin != nullptr ? std::vector<uint8_t>(begin, begin + out.GetSize()) : std::vector<uint8_t>{};
}

HRESULT Load(CWeatherData* data, const uint8_t* bytes, size_t size) {
  CByteStorage in;
  if (size > 0 && !in.Write(bytes, static_cast<DWORD>(size))) return E_OUTOFMEMORY;
  in.Seek(0);
  return data->Load(&in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CWeatherData* first = new CWeatherData();
  first->AddRef();
  if (SUCCEEDED(Load(first, data, size))) {
    const std::vector<uint8_t> saved = Save(first);
    CWeatherData* second = new CWeatherData();
    second->AddRef();
    if (FAILED(Load(second, saved.data(), saved.size()))) std::abort();
    if (second->GetCount() != first->GetCount()) std::abort();
    if (Save(second) != saved) std::abort();
    second->Release();
  } else if (first->GetCount() != 0 || first->GetRequestId() != 0) {
    std::abort();  // a refused form leaves nothing behind
  }
  first->Release();
  return 0;
}
