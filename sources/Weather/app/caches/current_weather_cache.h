// Current observations per city, downloaded as one small document each from the weather
// server, kept in a file cache for offline use and in memory by city identifier. Subscribers
// hear of each new observation on the thread that delivers downloads.
#pragma once

#include "caches/current_weather.h"
#include "inetcache/internet_cache.h"
#include "program/subscribers.h"
#include "window/timers_manager.h"

#include <vector>

// HKEY_LOCAL_MACHINE value naming the weather server ("http://host[:port]"), below the
// program's key; without it nothing is downloaded.
#define QOR_WEATHER_APP_KEY u"Software\\Qor Software House\\QOR Weather"
#define WEATHER_SERVER_VALUE u"Weather Server"

class ICurrentWeatherCallback {
 public:
  virtual void OnCurrentWeather(const CURRENT_WEATHER& record) = 0;

 protected:
  ~ICurrentWeatherCallback() = default;
};

class CCurrentWeatherCache : public CInternetCache, public ITimerCallback {
 public:
  CCurrentWeatherCache();
  ~CCurrentWeatherCache() override;

  BOOL Enable(BOOL on, LPCWSTR folder) override;

  // Method GET, at most 70 days and 1 MiB, the folder; the server from the settings.
  BOOL Init(LPCWSTR folder);
  // Queues the download of the city's document ("/weather/data/current/cur<id>.xml").
  BOOL Request(DWORD cityId);
  // TRUE when an observation with at least one item is at hand (from memory or the cache).
  BOOL Get(DWORD cityId, CURRENT_WEATHER* record);
  // The download time of the city's cached document.
  BOOL GetFileTime(DWORD cityId, SYSTEMTIME* time);
  void Advise(ICurrentWeatherCallback* callback);
  void Unadvise(ICurrentWeatherCallback* callback);

  // The server's base URL ("http://host:port"); Init reads it from the settings.
  void SetServer(LPCWSTR baseUrl);
  CString BuildUrl(DWORD cityId) const;

  void OnTimer(UINT) override {}
  void OnFileReceived(DWORD number, DWORD group, DWORD reserved, DWORD result) override;

 private:
  mutable CRITICAL_SECTION m_lock;
  CSubscribers<ICurrentWeatherCallback> m_callbacks;
  CScalarMap<DWORD, CURRENT_WEATHER> m_records;
  CString m_server;
};
