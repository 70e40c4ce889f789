// Helpers of the weather data tests: owned references, saved bytes, a frozen device day and
// forecasts built from short descriptions.
#pragma once

#include <win/kernel.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "streams/byte_storage.h"

namespace qor::test {

// One reference to a counted object, taken at construction and dropped at destruction.
template <class T>
class Ref {
 public:
  Ref() = default;
  // A null object is allowed and is never touched.
  explicit Ref(T* object) : m_object(object) {
    if (m_object != nullptr) m_object->AddRef();
  }
  Ref(const Ref& other) : Ref(other.m_object) {}
  // The copy takes its reference before the old object is released in the copy's destructor, so
  // assigning a Ref to itself leaves the count as it was.
  Ref& operator=(const Ref& other) {
    Ref copy(other);
    std::swap(m_object, copy.m_object);
    return *this;
  }
  ~Ref() {
    if (m_object != nullptr) m_object->Release();
  }
  T* get() const { return m_object; }
  T* operator->() const { return m_object; }

 private:
  T* m_object = nullptr;
};

// Ref adds its own reference to the new object on top of whatever the constructor set.
inline Ref<CWeatherData> NewData() { return Ref<CWeatherData>(new CWeatherData()); }
inline Ref<CWeatherInfo> NewInfo() { return Ref<CWeatherInfo>(new CWeatherInfo()); }

// Every other field, including the time and the weekday, is zero.
inline SYSTEMTIME Date(WORD year, WORD month, WORD day) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  return t;
}

// Freezes the device clock (UTC, the device's default zone) at noon of that day.
inline void FreezeDay(WORD year, WORD month, WORD day) {
  SYSTEMTIME noon = Date(year, month, day);
  noon.wHour = 12;
  qor::kernel::FreezeSystemTime(noon);
}

// The three arguments of one SetValue call.
struct Value {
  INT32 kind;
  INT32 value;
  INT32 variant;
};

// Values are applied in list order, so a later entry with the same kind and variant is set after
// an earlier one.
inline Ref<CWeatherInfo> MakeItem(const SYSTEMTIME& date, INT32 hour, UINT32 units,
                                  std::initializer_list<Value> values) {
  Ref<CWeatherInfo> item = NewInfo();
  item->SetDate(&date);
  item->SetHour(hour);
  item->SetUnits(units);
  for (const Value& v : values) item->SetValue(v.kind, v.value, v.variant);
  return item;
}

inline std::vector<uint8_t> BytesOf(const CByteStorage& storage) {
  const BYTE* begin = storage.GetBuffer();
  // An empty storage may have no buffer; it gives an empty vector.
  return begin == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(begin, begin + storage.GetSize());
}

template <class Saveable>
std::vector<uint8_t> SavedBytes(Saveable* object) {
  CByteStorage storage;
  // A failed Save also gives an empty vector, so callers cannot tell it from an empty save.
  if (FAILED(object->Save(&storage))) return {};
  return BytesOf(storage);
}

// A memory stream holding the bytes, positioned at 0.
inline void Fill(CByteStorage& storage, const std::vector<uint8_t>& bytes) {
  // Reset, write, then seek back to 0, so a following Load reads from the first byte.
  storage.Reset();
  if (!bytes.empty()) storage.Write(bytes.data(), static_cast<DWORD>(bytes.size()));
  storage.Seek(0);
}

inline HRESULT LoadBytes(IWeatherData* data, const std::vector<uint8_t>& bytes) {
  CByteStorage storage;
  Fill(storage, bytes);
  return data->Load(&storage);
}

// Little-endian pieces for writing saved forms by hand.
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// The same little-endian layout as Payload::Int.
inline void PutI32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

// A ten-day forecast of six periods a day from `first` on (60 items), every value present.
inline Ref<CWeatherData> TenDayForecast(const SYSTEMTIME& first, INT32 requestId) {
  Ref<CWeatherData> data = NewData();
  data->SetRequestId(requestId);
  data->SetStatus(3);
  SYSTEMTIME fetched = first;
  // The fetch time is 06:00 on the first day.
  fetched.wHour = 6;
  data->SetTime(&fetched);
  for (int day = 0; day < 10; ++day) {
    SYSTEMTIME date = first;
    FILETIME ft{};
    SystemTimeToFileTime(&date, &ft);
    // Days are added as FILETIME ticks: 864000000000 hundred-nanosecond intervals make one day, so
    // month ends roll over. A first day of the 28th plus day 5 lands early in the next month.
    ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    ticks += static_cast<ULONGLONG>(day) * 864000000000ULL;
    ft = FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FileTimeToSystemTime(&ft, &date);
    for (int period = 0; period < 6; ++period) {
      // Periods start at hours 0, 4, 8, 12, 16 and 20.
      const INT32 hour = period * 4;
      // The seed runs from 0 to 59, so each item gets different values. Seed 13, for example,
      // makes the first value 2 + 13 = 15.
      const INT32 seed = day * 6 + period;
      data->AddItem(MakeItem(date, hour, 0x121,
                             {{1, 2 + seed % 14, 0},
                              {2, seed % 30 - 5, 1},
                              {2, seed % 30 + 3, 2},
                              {3, 40 + seed % 50, 0},
                              {4, 1000 + seed % 30, 0},
                              {5, seed % 20, 1},
                              {5, seed % 20 + 7, 2},
                              {6, (seed * 37) % 360, 0},
                              {7, seed % 100, 0}})
                        .get());
    }
  }
  // The returned Ref keeps its reference, so the forecast outlives the local one released here.
  return data;
}

}  // namespace qor::test
