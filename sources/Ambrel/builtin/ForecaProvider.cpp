/*
 * Fetches a forecast by trying configured mirror URLs one after another and turning the first
 * usable reply into weather items. GetWeather builds each URL with MakeRequestUrl, sends it
 * through the receiver client, decodes the reply, and checks the date of the first record with
 * DaysFromToday. AddItems then copies each complete record into the caller's data. A timeout ends
 * the search at once. Any other failure moves on to the next mirror, and the last outcome picks
 * the status. The mirror order is fixed at construction, shuffled with a seed taken from the tick
 * count.
 */
#include "builtin/ForecaProvider.h"

#include "builtin/ForecaSettings.h"
#include "data/WeatherUnits.h"
#include "images/provider_logo.h"
#include "objects/ObjectFactories.h"
#include "receiver/download_messages.h"
#include "receiver/receiver_client.h"
#include "streams/byte_storage.h"

#include <win/kernel.h>
#include <win/modules.h>
#include <win/text.h>

#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Status words of a forecast.
constexpr INT32 kStatusFailed = 1;
constexpr INT32 kStatusDone = 3;
constexpr INT32 kStatusBadLocation = 6;
// Reported when the last decodable reply was dated two or more days before today.
constexpr INT32 kStatusStale = 9;

// A receiver result that ends the search at once, with no further mirrors tried.
constexpr DWORD kReceiverTimedOut = 5;
// One day in FILETIME's 100-nanosecond units: 24 × 3600 × 10,000,000.
constexpr LONGLONG kFileTimeDay = 864000000000LL;

// The unit flags of every record: Celsius, hectopascal, metres per second.
constexpr UINT32 kForecaUnits = 0x110;

// The two halves are joined into one signed 64-bit count so that two times can be subtracted.
LONGLONG FileTimeValue(const FILETIME& time) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

SYSTEMTIME Midnight(const SYSTEMTIME& time) {
  SYSTEMTIME day = time;
  day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
  return day;
}

// Only the year, month and day are set and everything else is zero, so the conversion gives that
// date's midnight; an impossible date makes SystemTimeToFileTime fail.
SYSTEMTIME RecordDate(const FORECA_RECORD& record) {
  SYSTEMTIME date = {};
  date.wYear = record.year;
  date.wMonth = record.month;
  date.wDay = record.day;
  return date;
}

}  // namespace

void ShuffleServers(std::vector<CString>& servers, DWORD seed) {
  const size_t n = servers.size();
  if (n < 2) return;
  srand(seed);
  for (size_t i = 0; i < n; ++i) {
    // With n = 4 and rand() equal to DEVICE_RAND_MAX, j works out to 4, which the next line lowers
    // to 3.
    size_t j = static_cast<size_t>(rand()) * n / DEVICE_RAND_MAX;
    if (j >= n) j = n - 1;
    if (j != i) std::swap(servers[i], servers[j]);
  }
}

bool DaysFromToday(const FORECA_RECORD& record, const SYSTEMTIME& today, LONGLONG* days) {
  const SYSTEMTIME date = RecordDate(record);
  const SYSTEMTIME midnight = Midnight(today);
  FILETIME dateTime;
  FILETIME todayTime;
  if (!SystemTimeToFileTime(&date, &dateTime) || !SystemTimeToFileTime(&midnight, &todayTime)) return false;
  *days = (FileTimeValue(dateTime) - FileTimeValue(todayTime)) / kFileTimeDay;
  return true;
}

CForecaProvider::CForecaProvider() : CForecaProvider(Options{qor::ambrel::LoadForecaMirrors(), true, qor::ambrel::kForecaFetchTimeoutMs}) {}

CForecaProvider::CForecaProvider(Options options) : m_timeoutMs(options.timeoutMs) {
  for (const CString& mirror : options.mirrors) AddMirror(mirror);
  // The seed is the tick count, so providers built at different ticks usually get different
  // orders.
  if (options.shuffle) ShuffleServers(m_mirrors, GetTickCount());
}

BOOL CForecaProvider::AddMirror(const CString& mirror) {
  // Capacity 1, then doubled; a doubling that would overflow fails the append.
  if (m_mirrors.size() == m_mirrors.capacity()) {
    const size_t capacity = m_mirrors.capacity() == 0 ? 1 : m_mirrors.capacity() * 2;
    if (capacity < m_mirrors.capacity() || capacity > m_mirrors.max_size()) return FALSE;
    try {
      m_mirrors.reserve(capacity);
    } catch (const std::bad_alloc&) {
      return FALSE;
    }
  }
  m_mirrors.push_back(mirror);
  return TRUE;
}

HRESULT CForecaProvider::SetParam(INT32 param) {
  m_param = param;
  return S_OK;
}

HRESULT CForecaProvider::AppendQuery(LPCWSTR text) {
  if (text == nullptr || text[0] == 0) return E_FAIL;
  // Pieces are joined with '&': "a=1" followed by "b=2" gives "a=1&b=2".
  if (!m_extraQuery.IsEmpty()) m_extraQuery += u'&';
  m_extraQuery += text;
  return S_OK;
}

CString CForecaProvider::MakeRequestUrl(const CString& mirror, LPCWSTR cityCode) const {
  // The location code takes the place of the first %s; the entry is not used as a format, so a
  // '%' in a configured host or in the code is taken literally.
  CString url;
  const int at = mirror.Find(u"%s");
  if (at < 0) {
    url = mirror;
  } else {
    url = mirror.Left(at);
    url += cityCode;
    url += mirror.Mid(at + 2);
  }
  if (!m_extraQuery.IsEmpty()) {
    // With mirror "h/x?id=%s", code "100" and extra query "lang=en", the result is
    // "h/x?id=100&lang=en"; a URL with no '?' gets one added instead.
    url += url.Find(u'?') >= 0 ? u'&' : u'?';
    url += m_extraQuery;
  }
  return url;
}

int CForecaProvider::AddItems(const CForecaReply& reply, IWeatherData* data) {
  int added = 0;
  for (DWORD i = 0; i < reply.GetCount(); ++i) {
    const FORECA_RECORD record = reply.GetRecord(i);
    // A record missing either temperature is skipped whole.
    if (record.temperatureHigh == kForecaMissingTemperature || record.temperatureLow == kForecaMissingTemperature)
      continue;
    IWeatherInfo* info = nullptr;
    try {
      // A factory that throws is treated the same as one that returns null, and both skip the
      // record.
      info = qor::ambrel::NewWeatherInfo();
    } catch (...) {
      info = nullptr;
    }
    if (info == nullptr) continue;
    // This reference is held only while the item is filled and offered, and it is released
    // whatever AddItem returns.
    info->AddRef();
    const SYSTEMTIME date = RecordDate(record);
    info->SetDate(&date);
    info->SetHour(record.hour);
    info->SetUnits(kForecaUnits);
    info->SetValue(WEATHER_KIND_TEMPERATURE, record.temperatureHigh, WEATHER_VARIANT_HIGH);
    info->SetValue(WEATHER_KIND_TEMPERATURE, record.temperatureLow, WEATHER_VARIANT_LOW);
    info->SetValue(WEATHER_KIND_HUMIDITY, record.humidityHigh, WEATHER_VARIANT_HIGH);
    info->SetValue(WEATHER_KIND_HUMIDITY, record.humidityLow, WEATHER_VARIANT_LOW);
    info->SetValue(WEATHER_KIND_PRESSURE, record.pressureHigh, WEATHER_VARIANT_HIGH);
    info->SetValue(WEATHER_KIND_PRESSURE, record.pressureLow, WEATHER_VARIANT_LOW);
    info->SetValue(WEATHER_KIND_WIND_SPEED, record.windSpeedHigh, WEATHER_VARIANT_HIGH);
    info->SetValue(WEATHER_KIND_WIND_SPEED, record.windSpeedLow, WEATHER_VARIANT_LOW);
    // The octant is scaled by 45, so octant 2 becomes 90.
    info->SetValue(WEATHER_KIND_WIND_DIRECTION, record.windOctant * 45, WEATHER_VARIANT_BOTH);
    info->SetValue(WEATHER_KIND_SKY, ForecaConditionCode(record.group, record.intensity), WEATHER_VARIANT_BOTH);
    if (SUCCEEDED(data->AddItem(info))) ++added;
    info->Release();
  }
  return added;
}

HRESULT CForecaProvider::GetWeather(LPCWSTR cityCode, INT32, IWeatherData* data) {
  if (data == nullptr) return E_FAIL;
  if (cityCode == nullptr || cityCode[0] == 0) {
    data->SetStatus(kStatusBadLocation);
    return S_OK;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  const SYSTEMTIME today = Midnight(now);
  if (m_mirrors.empty()) {
    data->SetStatus(kStatusFailed);
    return S_OK;
  }

  DWORD result = 0;
  bool metStaleData = false;
  for (const CString& mirror : m_mirrors) {
    const CString url = MakeRequestUrl(mirror, cityCode);
    CByteStorage answer;
    result = GetReceiverClient()->SendRequestAndWait(url, nullptr, u"GET", u"", u"", static_cast<DWORD>(m_param),
                                                     &answer, m_timeoutMs);
    // A timeout reports its message and returns without trying any later mirror.
    if (result == kReceiverTimedOut) {
      data->SetStatus(ErrorCodeToMessageIndex(static_cast<int>(result)));
      return S_OK;
    }
    if (result != 0) continue;

    CForecaReply reply;
    if (!DecodeForecaReply(&reply, &answer)) continue;
    LONGLONG days = 0;
    // Only the first record's date decides whether the whole reply is fresh enough.
    if (!DaysFromToday(reply.GetRecord(0), today, &days)) continue;  // no real date: a bad reply
    // Yesterday (−1) is still accepted; anything older marks the reply stale and moves on.
    if (days < -1) {
      metStaleData = true;
      continue;
    }
    // A reply that is fresh but has no usable records clears the stale mark and falls through to
    // the next mirror.
    metStaleData = false;
    if (AddItems(reply, data) > 0) {
      data->SetStatus(kStatusDone);
      data->SetTime(&now);
      return S_OK;
    }
  }
  // result holds only the last mirror's outcome, so a receiver error there takes precedence over
  // any stale reply seen earlier.
  if (result != 0) {
    data->SetStatus(ErrorCodeToMessageIndex(static_cast<int>(result)));
  } else {
    data->SetStatus(metStaleData ? kStatusStale : kStatusFailed);
  }
  return S_OK;
}

HRESULT CForecaProvider::GetLogo(HBITMAP* logo, HBITMAP* mask) {
  return LoadProviderLogo(GetModuleHandleW(u"Ambrel.dll"), logo, mask);
}

// Each call returns a new provider built from the device's mirror setting, in shuffled order.
IWeatherProvider* qor::ambrel::NewWeatherProvider() { return new CForecaProvider(); }
