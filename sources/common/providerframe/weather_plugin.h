// The provider object of a provider plug-in: the provider interface with its fixed answers, and
// the fetch that every feed shares (location, query days, the receiver, items for the sink).
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherProvider.h"
#include "providerframe/plugin_feed.h"

class CWeatherPlugin final : public CComRefCount<CComQueryInterface<IWeatherProvider, IID_IWeatherProvider>> {
 public:
  explicit CWeatherPlugin(const CPluginFeed& feed) : m_feed(feed) {}

  INT32 GetCaps() override { return 1; }
  LPCWSTR GetName() override { return m_feed.Name(); }
  LPCWSTR GetDescription() override { return m_feed.Description(); }
  // Latitude and longitude joined by '|'.
  UINT32 GetCodeTypes() override { return 1; }
  INT32 GetParam() override { return m_param; }
  HICON GetIcon(INT32, INT32) override { return nullptr; }
  HRESULT SetParam(INT32 param) override;
  INT32 Reserved1() override { return 0; }
  void* Reserved2(void* arg) override { return arg; }
  HRESULT GetWeather(LPCWSTR location, INT32 flag, IWeatherData* data) override;
  HRESULT GetLogo(HBITMAP* logo, HBITMAP* mask) override;
  LPCWSTR GetHomePage() override { return m_feed.HomePage(); }

 private:
  const CPluginFeed& m_feed;
  INT32 m_param = 0;
};

// The forecast status for a receiver result.
INT32 PluginStatusFromReceiver(DWORD result);

// The SYSTEMTIME of a date number (year * 10000 + month * 100 + day), time of day 0.
SYSTEMTIME PluginDate(INT32 dateNumber);

// The query's first day (local time minus one day) and last day (nine days after it).
void PluginQueryDays(SYSTEMTIME* firstDay, SYSTEMTIME* lastDay);

// Adds one item per record to the sink through `newInfo` (a WeatherInfo factory); records
// without a date are left out, and so is a record whose object cannot be made.
int AddPluginRecords(const std::vector<PLUGIN_RECORD>& records, IWeatherData* data, IWeatherInfo* (*newInfo)());
