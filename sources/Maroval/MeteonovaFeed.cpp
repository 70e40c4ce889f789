/*
 * Builds the csv7 request URL from the configured host, the latitude and the eastward longitude,
 * and reads the answer with ReadCsv7. The feed is one function-local static instance.
 */
#include "MeteonovaFeed.h"

#include "Csv7Reader.h"
#include "providerframe/plugin_settings.h"

#include <win/text.h>

CString MeteonovaLongitude(const CString& longitude) {
  const double degrees = wcstod(longitude, nullptr);
  // Zero, positive values, NaN and text wcstod cannot read (which yields 0) are returned as given,
  // without reformatting.
  if (!(degrees < 0)) return longitude;
  CString east;
  east.Format(u"%.3f", degrees + 360);
  return east;
}

CString CMeteonovaFeed::RequestUrl(const CString& latitude, const CString& longitude, const SYSTEMTIME&,
                                   const SYSTEMTIME&) const {
  CString query;
  query.Format(u"/cgi-bin/showfrc.exe?fi=%s&la=%s&template=csv7", static_cast<LPCWSTR>(latitude),
               static_cast<LPCWSTR>(MeteonovaLongitude(longitude)));
  CString url = qor::plugin::ReadProviderHost(kMeteonovaHostValue, kMeteonovaDefaultHost);
  url += query;
  return url;
}

FeedResult CMeteonovaFeed::ReadAnswer(char* answer, DWORD size, std::vector<PLUGIN_RECORD>* records,
                                      INT32*) const {
  *records = ReadCsv7(answer, size);
  // Reports records even when no line parsed and the vector is empty.
  return FeedResult::kRecords;
}

const CMeteonovaFeed& MeteonovaFeed() {
  static const CMeteonovaFeed feed;
  return feed;
}
