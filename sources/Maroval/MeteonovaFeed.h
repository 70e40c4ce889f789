// The Meteonova feed: its "csv7" request and the reading of its answers.
#pragma once

#include "providerframe/plugin_feed.h"

// Settings value of the service's host, and its default.
inline constexpr LPCWSTR kMeteonovaHostValue = u"MeteonovaHost";
inline constexpr LPCWSTR kMeteonovaDefaultHost = u"http://www.meteonova.ru";

class CMeteonovaFeed final : public CPluginFeed {
 public:
  LPCWSTR Name() const override { return u"Meteonova"; }
  LPCWSTR Description() const override { return u"Meteonova Weather Source"; }
  LPCWSTR HomePage() const override { return u"http://www.meteonova.ru"; }
  CString RequestUrl(const CString& latitude, const CString& longitude, const SYSTEMTIME& firstDay,
                     const SYSTEMTIME& lastDay) const override;
  FeedResult ReadAnswer(char* answer, DWORD size, std::vector<PLUGIN_RECORD>* records,
                        INT32* status) const override;
};

const CMeteonovaFeed& MeteonovaFeed();

// The longitude as the service wants it: east of Greenwich, 0 to 360 ("-37.6" gives "322.400").
CString MeteonovaLongitude(const CString& longitude);
