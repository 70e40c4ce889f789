// The NDFD feed: its request and the reading of its DWML answers into forecast records.
#pragma once

#include "providerframe/plugin_feed.h"

// Settings value of the service's host, and its default: the National Weather Service itself.
inline constexpr LPCWSTR kNdfdHostValue = u"NdfdHost";
inline constexpr LPCWSTR kNdfdDefaultHost = u"https://www.weather.gov";

class CNdfdFeed final : public CPluginFeed {
 public:
  LPCWSTR Name() const override { return u"US National Weather Service"; }
  LPCWSTR Description() const override { return u"NOAA National Weather Service forecasts (USA only)"; }
  LPCWSTR HomePage() const override { return u"https://www.weather.gov"; }
  CString RequestUrl(const CString& latitude, const CString& longitude, const SYSTEMTIME& firstDay,
                     const SYSTEMTIME& lastDay) const override;
  FeedResult ReadAnswer(char* answer, DWORD size, std::vector<PLUGIN_RECORD>* records,
                        INT32* status) const override;
};

const CNdfdFeed& NdfdFeed();
