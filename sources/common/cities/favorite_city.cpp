/*
 * Reads and writes a favourite with its per-source settings in the registry and drives the weather
 * service's requests for it. Source ids are checked against the service's source manager on save,
 * on load and in SetSource, so a source the manager does not know is never stored as usable.
 * SendRequests turns checked sources into request ids and saves them. GetWeatherData and
 * UpdateWeather then work through those ids.
 */
#include "cities/favorite_city.h"

#include "cities/cities_list.h"

#include "binding/weather_globals.h"
#include "interfaces/IWeatherSourceManager.h"
#include "interfaces/IWeatherStorage.h"
#include "registry/key_tree.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "text/text_helpers.h"

#include <win/text.h>

#include <vector>

namespace {

IWeatherSourceManager* SourceManager() {
  return GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager");
}

}  // namespace

CFavoriteCity::CFavoriteCity() : ChosenSource(0) {}
CFavoriteCity::~CFavoriteCity() = default;

BOOL CFavoriteCity::Save(HKEY parent) {
  // The base city values are written before the mutex is taken; only the label, the chosen source
  // and the sources are written under it.
  if (!parent || id == 0 || !CQorCity::Save(parent)) return FALSE;
  CMutexLock lock(FAVORITES_LIST_MUTEX);
  if (!lock.IsHeld()) return FALSE;
  CVORegistry city(parent, FormatUInt(id), TRUE, TRUE, 0xF003F);
  if (!city.GetKey()) return FALSE;
  city.SetString(u"Label", Label);
  city.SetDWORD(u"ChosenSource", ChosenSource);
  CVORegistry sources(city, u"Sources", TRUE, TRUE, 0xF003F);
  IWeatherSourceManager* manager = SourceManager();
  if (manager && sources.GetKey()) {
    // Reloaded so that the GetSourceById checks below see the manager's current sources.
    manager->Reload();
    // Collected first: deleting while enumerating would skip keys.
    std::vector<CString> stale;
    CString name;
    for (BOOL more = sources.EnumFirstKey(name); more; more = sources.EnumNextKey(name)) {
      DWORD sourceId = 0;
      // A key name that is not a plain decimal number, or that names a source the manager does not
      // know, is marked for deletion.
      if (!ParseDecimalKeyName(name, &sourceId) || !manager->GetSourceById(static_cast<INT32>(sourceId))) stale.push_back(name);
    }
    for (const CString& key : stale) DeleteKeyTree(sources, key);
    if (!stale.empty()) RegFlushKey(HKEY_CURRENT_USER);
    for (DWORD cursor = m_sources.GetStartPosition(); cursor;) {
      const auto* entry = m_sources.NextEntry(cursor);
      if (!entry) break;
      const CString key = FormatUInt(entry->key);
      // A source that has no city code or is unknown to the manager gets its key deleted instead
      // of written, so a later Load does not find it.
      if (manager->GetSourceById(static_cast<INT32>(entry->key)) && !entry->value.CityCode.IsEmpty()) {
        CVORegistry source(sources, key, TRUE, TRUE, 0xF003F);
        source.SetDWORD(u"Checked", entry->value.Checked ? 1 : 0);
        source.SetDWORD(u"RequestID", entry->value.RequestID);
        source.SetString(u"CityCode", entry->value.CityCode);
      } else {
        DeleteKeyTree(sources, key);
      }
    }
  }
  return TRUE;
}

BOOL CFavoriteCity::Load(HKEY parent, DWORD cityId) {
  if (!parent || cityId == 0 || !CQorCity::Load(parent, cityId)) return FALSE;
  CVORegistry city(parent, FormatUInt(cityId), FALSE, FALSE, 0xF003F);
  Label = city.GetString(u"Label", u"");
  ChosenSource = city.GetDWORD(u"ChosenSource", 0);
  m_sources.RemoveAll();
  // Records the first checked, known source in key enumeration order; it becomes the fallback for
  // ChosenSource.
  DWORD firstUsable = 0;
  bool anyUsable = false;
  IWeatherSourceManager* manager = SourceManager();
  if (manager && city.GetKey()) {
    CVORegistry sources(city, u"Sources", FALSE, FALSE, 0xF003F);
    CString name;
    for (BOOL more = sources.GetKey() ? sources.EnumFirstKey(name) : FALSE; more; more = sources.EnumNextKey(name)) {
      DWORD sourceId = 0;
      if (!ParseDecimalKeyName(name, &sourceId)) continue;
      CVORegistry source(sources, name, FALSE, FALSE, 0xF003F);
      const BOOL checked = source.GetDWORD(u"Checked", 1) != 0;
      const CString code = source.GetString(u"CityCode", u"");
      const bool known = manager->GetSourceById(static_cast<INT32>(sourceId)) != nullptr;
      // SetSource refuses a source the manager does not know, so no entry is made for it. It also
      // clears Checked when the trimmed code is empty.
      SetSource(sourceId, checked && known, code);
      // The request id is read only when SetSource made an entry.
      if (SOURCE_INFO* info = m_sources.LookupPtr(sourceId)) info->RequestID = source.GetDWORD(u"RequestID", 0);
      if (checked && known && !anyUsable) {
        anyUsable = true;
        firstUsable = sourceId;
      }
    }
  }
  // A chosen source the city cannot use (unchecked, gone from the service, or its key pruned with
  // it) would leave the city without a forecast: the first usable one is shown instead.
  if (ChosenSource == 0 || !IsSourceChecked(ChosenSource)) ChosenSource = firstUsable;
  // On FALSE the city's values are still loaded; the caller decides whether to keep the city.
  return anyUsable ? TRUE : FALSE;
}

BOOL CFavoriteCity::SaveToRegistry() {
  CVORegistry cities(HKEY_CURRENT_USER, QOR_CITIES_KEY, TRUE, TRUE, 0xF003F);
  return cities.GetKey() ? Save(cities) : FALSE;
}

BOOL CFavoriteCity::LoadFromRegistry(DWORD cityId) {
  CVORegistry cities(HKEY_CURRENT_USER, QOR_CITIES_KEY, FALSE, FALSE, 0xF003F);
  return cities.GetKey() ? Load(cities, cityId) : FALSE;
}

SOURCE_INFO* CFavoriteCity::FindSource(DWORD sourceId) {
  if (sourceId == 0) sourceId = ChosenSource;
  return sourceId ? m_sources.LookupPtr(sourceId) : nullptr;
}

BOOL CFavoriteCity::IsSourceChecked(DWORD sourceId) {
  const SOURCE_INFO* info = FindSource(sourceId);
  return info ? info->Checked : FALSE;
}

CString CFavoriteCity::GetCityCode(DWORD sourceId) {
  const SOURCE_INFO* info = FindSource(sourceId);
  return info ? info->CityCode : CString();
}

BOOL CFavoriteCity::SetSource(DWORD sourceId, BOOL checked, LPCWSTR code) {
  if (sourceId == 0) sourceId = ChosenSource;
  if (sourceId == 0) return FALSE;
  IWeatherSourceManager* manager = SourceManager();
  if (!manager || !manager->GetSourceById(static_cast<INT32>(sourceId))) return FALSE;
  SOURCE_INFO* info = m_sources.LookupPtr(sourceId);
  // A new source is built in a local and stored by SetAt only at the end. An existing entry is
  // changed in place and keeps its RequestID.
  SOURCE_INFO fresh;
  if (!info) info = &fresh;
  info->CityCode = TrimWhitespace(CString(code ? code : u""));
  // A source without a code is never checked, whatever the caller passes.
  info->Checked = checked && !info->CityCode.IsEmpty();
  if (info == &fresh) m_sources.SetAt(sourceId, fresh);
  return TRUE;
}

CComPtr<IWeatherData> CFavoriteCity::GetWeatherData(DWORD sourceId) {
  const SOURCE_INFO* info = FindSource(sourceId);
  if (!info || info->RequestID == 0) return nullptr;
  auto* storage = GetWeatherGlobals().CreateObjectAs<IWeatherStorage>(u"WeatherStorage");
  if (!storage) return nullptr;
  // The lock lives until after the returned CComPtr has taken its reference, because the return
  // value is built before the locals are destroyed.
  CWeatherStorageLock lock;
  return CComPtr<IWeatherData>(storage->GetWeatherData(static_cast<INT32>(info->RequestID)));
}

BOOL CFavoriteCity::SendRequests() {
  IWeatherServer* server = GetWeatherGlobals().GetWeatherServer();
  if (!server) return FALSE;
  for (DWORD cursor = m_sources.GetStartPosition(); cursor;) {
    const auto* found = m_sources.NextEntry(cursor);
    if (!found) break;
    const DWORD sourceId = found->key;
    // Looked up again to get a writable entry, since NextEntry yields a const one.
    SOURCE_INFO* info = m_sources.LookupPtr(sourceId);
    if (info->Checked && !info->CityCode.IsEmpty()) {
      INT32 requestId = 0;
      const HRESULT hr = server->AddRequest(static_cast<INT32>(sourceId), info->CityCode, &requestId);
      // Returns at once on a refusal: ids already given in this loop stay only in memory, because
      // SaveToRegistry is not reached.
      if (hr < 0 || requestId == 0) return FALSE;
      info->RequestID = static_cast<DWORD>(requestId);
    } else if (info->RequestID) {
      server->RemoveRequest(static_cast<INT32>(info->RequestID));
    }
  }
  SaveToRegistry();
  return TRUE;
}

BOOL CFavoriteCity::UpdateWeather(BOOL dueOnly) {
  IWeatherServer* server = GetWeatherGlobals().GetWeatherServer();
  // FALSE when there is no server or no sources. Otherwise TRUE once any request's update returns
  // a non-negative HRESULT.
  if (!server || m_sources.GetCount() == 0) return FALSE;
  BOOL any = FALSE;
  for (DWORD cursor = m_sources.GetStartPosition(); cursor;) {
    const auto* entry = m_sources.NextEntry(cursor);
    if (!entry) break;
    if (entry->value.RequestID && server->UpdateRequest(dueOnly ? 1 : 0, static_cast<INT32>(entry->value.RequestID)) >= 0)
      any = TRUE;
  }
  return any;
}

void CFavoriteCity::SetLabel(LPCWSTR text) {
  Label = text ? text : u"";
  // CString comparison is case-sensitive, so only a text exactly equal to Name is dropped, and
  // GetDisplayName then falls back to Name.
  if (Label == Name) Label.Empty();
}
