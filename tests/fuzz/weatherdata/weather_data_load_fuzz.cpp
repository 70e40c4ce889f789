// Fuzz target: any bytes as a saved forecast. Load must never crash or read past the bytes, a
// refused form must leave nothing behind, and a form it accepts must save to bytes that load
// back to the same forecast. Pairs are written in the order of the value map's slots, which
// depends on the order keys were put in when their home slots collide; so saved forms are
// compared with each list's pairs sorted, and byte for byte where every kind is one of the
// seven real ones (whose home slots never collide).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A saved form with each list's pairs sorted; `realKinds` tells whether every kind is 1..7.
struct Normalised {
  std::vector<uint8_t> bytes;
  bool realKinds = true;
};

Normalised Normalise(const std::vector<uint8_t>& saved) {
  Normalised out;
  size_t at = 0;
  auto take = [&](size_t n) {
    if (at + n > saved.size()) std::abort();  // our own Save wrote it: it must be whole
    out.bytes.insert(out.bytes.end(), saved.begin() + at, saved.begin() + at + n);
    at += n;
  };
  auto int32At = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, saved.data() + offset, 4);
    return v;
  };
  take(8 + 16);
  const int32_t items = int32At(at);
  take(4);
  for (int32_t i = 0; i < items; ++i) {
    take(6 + 4 + 4);
    for (int list = 0; list < 2; ++list) {
      const int32_t pairs = int32At(at);
      take(4);
      std::vector<std::pair<int32_t, int32_t>> sorted;
      for (int32_t p = 0; p < pairs; ++p) {
        sorted.emplace_back(int32At(at), int32At(at + 4));
        at += 8;
        if (sorted.back().first < 1 || sorted.back().first > 7) out.realKinds = false;
      }
      std::sort(sorted.begin(), sorted.end());
      for (const auto& [kind, value] : sorted) {
        const uint8_t* k = reinterpret_cast<const uint8_t*>(&kind);
        const uint8_t* v = reinterpret_cast<const uint8_t*>(&value);
        out.bytes.insert(out.bytes.end(), k, k + 4);
        out.bytes.insert(out.bytes.end(), v, v + 4);
      }
    }
  }
  if (at != saved.size()) std::abort();
  return out;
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
    const std::vector<uint8_t> again = Save(second);
    const Normalised a = Normalise(saved);
    if (a.bytes != Normalise(again).bytes) std::abort();
    if (a.realKinds && again != saved) std::abort();
    second->Release();
  } else if (first->GetCount() != 0 || first->GetRequestId() != 0) {
    std::abort();  // a refused form leaves nothing behind
  }
  first->Release();
  return 0;
}
