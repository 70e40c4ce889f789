/*
 * Keeps current observations per city on top of CInternetCache. Request queues a download of the
 * city's document with the city number as its group. OnFileReceived parses each arrival into the
 * in-memory map and tells subscribers. Get answers from that map or, failing it, from the first
 * cached file listed for the city. The server URL and the map share one critical section, while
 * subscriber calls run outside it.
 */
#include "caches/current_weather_cache.h"

#include "registry/vo_registry.h"
#include "time/time_helpers.h"

#include <win/text.h>


CCurrentWeatherCache::CCurrentWeatherCache() { InitializeCriticalSection(&m_lock); }

CCurrentWeatherCache::~CCurrentWeatherCache() {
  // Downloads and their events stop before the records and the lock go.
  StopEvents();
  CancelAll();
  DeleteCriticalSection(&m_lock);
}

BOOL CCurrentWeatherCache::Init(LPCWSTR folder) {
  SetRequestMethod(u"GET", 0);
  SetLimits(70, 0x100000);
  SetFolder(folder);
  AddReceiver(this);
  CVORegistry settings(HKEY_LOCAL_MACHINE, QOR_WEATHER_APP_KEY, FALSE, FALSE, KEY_READ);
  SetServer(settings.GetString(WEATHER_SERVER_VALUE, nullptr));
  return TRUE;
}

BOOL CCurrentWeatherCache::Enable(BOOL on, LPCWSTR folder) {
  // Enabling an already enabled cache, or disabling a disabled one, succeeds without calling the
  // base.
  if ((on != FALSE) == (IsEnabled() != FALSE)) return TRUE;
  return CInternetCache::Enable(on, folder);
}

void CCurrentWeatherCache::SetServer(LPCWSTR baseUrl) {
  CSectionLock lock(m_lock);
  // Trailing slashes are dropped so that BuildUrl's path, which starts with '/', joins without a
  // doubled slash.
  m_server = baseUrl ? baseUrl : u"";
  m_server.TrimRight(u'/');
}

CString CCurrentWeatherCache::BuildUrl(DWORD cityId) const {
  WCHAR path[64];
  swprintf(path, 64, u"/weather/data/current/cur%u.xml", cityId);
  CSectionLock lock(m_lock);
  // An empty server gives an empty URL, which Request treats as failure.
  return m_server.IsEmpty() ? CString() : m_server + path;
}

BOOL CCurrentWeatherCache::Request(DWORD cityId) {
  const CString url = BuildUrl(cityId);
  if (cityId == 0 || url.IsEmpty()) return FALSE;
  // A city keeps one file: a new download replaces the one cached for the same address.
  return RequestFile(FindByName(url), cityId, 0, url);
}

BOOL CCurrentWeatherCache::Get(DWORD cityId, CURRENT_WEATHER* record) {
  if (cityId == 0 || !record) return FALSE;
  CSectionLock lock(m_lock);
  // A record emptied by a broken document counts as none.
  if (const CURRENT_WEATHER* known = m_records.LookupPtr(cityId)) {
    *record = *known;
    return record->CountItems() != 0;
  }
  std::vector<DWORD> numbers;
  GetFileNumbers(numbers, cityId);
  CString path;
  if (numbers.empty() || !GetFilePath(numbers.front(), path)) return FALSE;
  ParseCurrentWeatherFile(path, record);
  // The parsed record is kept even when empty, so a broken file is parsed only once and later
  // calls answer FALSE from memory.
  m_records.SetAt(cityId, *record);
  return record->CountItems() != 0;
}

BOOL CCurrentWeatherCache::GetFileTime(DWORD cityId, SYSTEMTIME* time) {
  std::vector<DWORD> numbers;
  GetFileNumbers(numbers, cityId);
  CACHE_FILE_REC info;
  if (cityId == 0 || numbers.empty() || !GetFileInfo(numbers.front(), info, FALSE)) return FALSE;
  if (time) *time = UnpackDateTime(info.createdDate, info.createdTime);
  return TRUE;
}

void CCurrentWeatherCache::Advise(ICurrentWeatherCallback* callback) { m_callbacks.Add(callback); }

void CCurrentWeatherCache::Unadvise(ICurrentWeatherCallback* callback) { m_callbacks.Remove(callback); }

void CCurrentWeatherCache::OnFileReceived(DWORD number, DWORD, DWORD, DWORD result) {
  // A failed download leaves the remembered record as it was.
  if (result != 0 || number == 0) return;
  CString path;
  CACHE_FILE_REC info;
  if (!GetFileInfo(number, info, FALSE) || !GetFilePath(number, path)) return;
  CURRENT_WEATHER record;
  const BOOL parsed = ParseCurrentWeatherFile(path, &record);
  {
    CSectionLock lock(m_lock);
    // Keyed by the file's group, which Request set to the city number. A failed parse stores the
    // cleared record over the older one, so Get then reports none.
    m_records.SetAt(info.group, record);
  }
  // Outside the lock: a subscriber may ask the cache again.
  if (parsed)
    for (ICurrentWeatherCallback* callback : m_callbacks.Snapshot()) callback->OnCurrentWeather(record);
}
