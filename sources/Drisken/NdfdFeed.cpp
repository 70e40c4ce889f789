/*
 * Builds the request URL from the configured host and a fixed query, and turns a parsed DWML
 * forecast into one record per period. Every record carries the same unit flags, and its condition
 * code is derived from the period.
 */
#include "NdfdFeed.h"

#include "DwmlReader.h"
#include "providerframe/plugin_settings.h"

namespace {

constexpr INT32 kStatusNotDwml = 2;

}  // namespace

CString CNdfdFeed::RequestUrl(const CString& latitude, const CString& longitude, const SYSTEMTIME& firstDay,
                              const SYSTEMTIME& lastDay) const {
  // The host is taken as it is; only the fixed query is a format.
  CString query;
  // Each "%%3A" becomes "%3A", an encoded ':'. The request spans 00:00:00 of the first day to
  // 23:00:00 of the last.
  query.Format(
      u"/forecasts/xml/SOAP_server/ndfdXMLclient.php?lat=%s&lon=%s&product=time-series"
      u"&begin=%04u-%02u-%02uT00%%3A00%%3A00&end=%04u-%02u-%02uT23%%3A00%%3A00"
      u"&temp=temp&wspd=wspd&wdir=wdir&sky=sky&wx=wx&rh=rh&Submit=Submit",
      static_cast<LPCWSTR>(latitude), static_cast<LPCWSTR>(longitude), static_cast<unsigned>(firstDay.wYear),
      static_cast<unsigned>(firstDay.wMonth), static_cast<unsigned>(firstDay.wDay),
      static_cast<unsigned>(lastDay.wYear), static_cast<unsigned>(lastDay.wMonth),
      static_cast<unsigned>(lastDay.wDay));
  CString url = qor::plugin::ReadProviderHost(kNdfdHostValue, kNdfdDefaultHost);
  url += query;
  return url;
}

FeedResult CNdfdFeed::ReadAnswer(char* answer, DWORD, std::vector<PLUGIN_RECORD>* records, INT32* status) const {
  DWML_FORECAST forecast;
  switch (ReadDwml(answer, &forecast)) {
    // An answer that is not DWML is reported as status 2 rather than as a failure.
    case DwmlResult::kNotDwml:
      *status = kStatusNotDwml;
      return FeedResult::kStatus;
    case DwmlResult::kNoForecast:
      return FeedResult::kFailed;
    case DwmlResult::kRead:
      break;
  }
  // The records are replaced only when the answer was read.
  records->clear();
  records->reserve(forecast.periods.size());
  for (const NDFD_PERIOD& period : forecast.periods) {
    PLUGIN_RECORD record;
    record.date = period.date;
    record.hour = period.hour;
    record.units = forecast.units;
    record.temperature = period.temperature;
    record.windSpeed = period.windSpeed;
    record.windDirection = period.windDirection;
    record.humidity = period.humidity;
    record.condition = NdfdConditionCode(period);
    records->push_back(record);
  }
  return FeedResult::kRecords;
}

const CNdfdFeed& NdfdFeed() {
  // The feed is built on first use and shared by every call.
  static const CNdfdFeed feed;
  return feed;
}
