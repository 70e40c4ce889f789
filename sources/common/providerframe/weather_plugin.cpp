/*
 * Fetches one location's forecast into an IWeatherData sink. GetWeather parses the location,
 * builds the feed's URL over the query days and waits on the module's receiver client. It then
 * hands the reply text to the feed, which gives back either a status or records. AddPluginRecords
 * turns the records into WeatherInfo items made by the service library.
 */
#include "providerframe/weather_plugin.h"

#include "images/provider_logo.h"
#include "providerframe/plugin_location.h"
#include "providerframe/plugin_module.h"
#include "receiver/download_messages.h"
#include "streams/byte_storage.h"
#include "time/time_helpers.h"

#include <new>

namespace {

constexpr INT32 kStatusDone = 3;
constexpr INT32 kStatusBadLocation = 6;
constexpr DWORD kFetchTimeoutMs = 60000;
constexpr LONGLONG kDayMs = 86400000LL;
// Nine days in milliseconds (9 * 86400000), the span from the first query day to the last.
constexpr LONGLONG kQuerySpanMs = 777600000LL;

enum : INT32 { kKindSky = 1, kKindTemperature = 2, kKindHumidity = 3, kKindWindSpeed = 5, kKindWindDirection = 6 };

}  // namespace

// A request's status is the index of the receiver result's download message: 3 (done) for a
// reply, 1 for anything the table does not name.
INT32 PluginStatusFromReceiver(DWORD result) {
  // Results above INT32's range become -1, which maps to index 1 like any other unlisted code; a
  // timeout (5) maps to 7.
  return ErrorCodeToMessageIndex(result > 0x7FFFFFFFu ? -1 : static_cast<int>(result));
}

SYSTEMTIME PluginDate(INT32 dateNumber) {
  return UnpackDateTime(static_cast<DWORD>(dateNumber < 0 ? 0 : dateNumber), 0);
}

void PluginQueryDays(SYSTEMTIME* firstDay, SYSTEMTIME* lastDay) {
  GetLocalTime(firstDay);
  // The first day is one day before now, so the query window begins yesterday.
  SystemTimeAddMs(firstDay, -kDayMs);
  *lastDay = *firstDay;
  SystemTimeAddMs(lastDay, kQuerySpanMs);
}

int AddPluginRecords(const std::vector<PLUGIN_RECORD>& records, IWeatherData* data, IWeatherInfo* (*newInfo)()) {
  int added = 0;
  for (const PLUGIN_RECORD& record : records) {
    // A record whose time the answer never gave has no place in a forecast.
    if (record.date <= 0) continue;
    IWeatherInfo* info = newInfo();
    if (info == nullptr) continue;
    // The factory returns a count of 0, so AddRef keeps the item alive while it is filled. Release
    // then leaves the sink's own reference, if it took one, as the only one.
    info->AddRef();
    const SYSTEMTIME date = PluginDate(record.date);
    info->SetDate(&date);
    info->SetHour(record.hour);
    info->SetUnits(record.units);
    info->SetValue(kKindTemperature, record.temperature, 0);
    info->SetValue(kKindWindSpeed, record.windSpeed, 0);
    info->SetValue(kKindWindDirection, record.windDirection, 0);
    info->SetValue(kKindHumidity, record.humidity, 0);
    info->SetValue(kKindSky, record.condition, 0);
    if (SUCCEEDED(data->AddItem(info))) ++added;
    info->Release();
  }
  return added;
}

HRESULT CWeatherPlugin::SetParam(INT32 param) {
  m_param = param;
  return S_OK;
}

HRESULT CWeatherPlugin::GetWeather(LPCWSTR location, INT32 flag, IWeatherData* data) {
  if (data == nullptr) return E_FAIL;
  CString latitude;
  CString longitude;
  // A nonzero flag or an unreadable location reports status 6 through the sink yet returns S_OK;
  // only a null sink returns an error.
  if (flag != 0 || !qor::plugin::ReadLocation(location, &latitude, &longitude)) {
    data->SetStatus(kStatusBadLocation);
    return S_OK;
  }
  SYSTEMTIME firstDay;
  SYSTEMTIME lastDay;
  PluginQueryDays(&firstDay, &lastDay);
  // Allocation failures anywhere in the fetch return E_FAIL.
  try {
    const CString url = m_feed.RequestUrl(latitude, longitude, firstDay, lastDay);
    CReceiverClient* receiver = qor::plugin::ModuleReceiverClient();
    CByteStorage answer;
    // Without a receiver client the result is 2, as for a request that could not be sent; m_param
    // goes to the receiver as its flags.
    const DWORD result = receiver == nullptr ? 2
                                             : receiver->SendRequestAndWait(url, nullptr, u"GET", u"", u"",
                                                                            static_cast<DWORD>(m_param), &answer,
                                                                            kFetchTimeoutMs);
    if (result != 0) {
      data->SetStatus(PluginStatusFromReceiver(result));
      return S_OK;
    }
    // One extra zero byte terminates the text; an empty answer leaves a single zero and skips the
    // read.
    std::vector<char> text(answer.GetSize() + 1, 0);
    if (answer.GetSize() > 0) {
      answer.Seek(0);
      answer.Read(text.data(), answer.GetSize());
    }
    std::vector<PLUGIN_RECORD> records;
    INT32 status = 0;
    // Only kRecords reaches the done status; kFailed returns E_FAIL with no status set.
    switch (m_feed.ReadAnswer(text.data(), answer.GetSize(), &records, &status)) {
      case FeedResult::kFailed:
        return E_FAIL;
      case FeedResult::kStatus:
        data->SetStatus(status);
        return S_OK;
      case FeedResult::kRecords:
        break;
    }
    AddPluginRecords(records, data, &qor::plugin::NewServiceWeatherInfo);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  data->SetStatus(kStatusDone);
  // The sink's time is the query's first day, not the time of the fetch.
  data->SetTime(&firstDay);
  return S_OK;
}

HRESULT CWeatherPlugin::GetLogo(HBITMAP* logo, HBITMAP* mask) {
  return LoadProviderLogo(qor::plugin::ModuleInstance(), logo, mask);
}
