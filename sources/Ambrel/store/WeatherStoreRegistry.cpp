// The store's registry side: loading clients, requests and forecasts, and writing them back.
// Locks are always taken in one order, the store's own lock first and the named mutex second,
// so that two threads of the service can never hold one each while waiting for the other.
#include "data/WeatherData.h"
#include "registry/key_tree.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "servicestore/forecast_values.h"
#include "servicestore/store_keys.h"
#include "store/WeatherStore.h"
#include "streams/byte_storage.h"

#include <win/registry.h>
#include <win/text.h>

#include <new>
#include <vector>

using namespace qor::ambrel;

namespace {

CString SubkeyPath(LPCWSTR parent, LPCWSTR name) {
  CString path(parent);
  path += u"\\";
  path += name;
  return path;
}

CString NumberName(UINT32 number) {
  CString name;
  name.Format(u"%u", number);
  return name;
}

}  // namespace

void CWeatherStore::LoadClients() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CMutexLock mutex(kClientsMutex);
  if (!mutex.IsHeld()) return;  // what was read before stays
  m_clients.RemoveAll();
  m_clientIds.RemoveAll();
  m_lastClientId = 0;
  CVORegistry clients(HKEY_LOCAL_MACHINE, kClientsKey);
  if (!clients.GetKey()) return;
  // Names first: reading a client's values may write defaults into its key.
  std::vector<CString> names;
  CString name;
  for (BOOL more = clients.EnumFirstKey(name); more; more = clients.EnumNextKey(name)) names.push_back(name);
  for (const CString& clientName : names) {
    CVORegistry key(clients.GetKey(), clientName);
    if (!key.GetKey()) continue;
    const UINT32 id = key.GetDWORD(u"ID", 0);
    const CString group = key.GetString(u"Group", u"");
    if (id == 0) continue;
    m_clients.SetAt(id, CLIENT_REC{clientName, group});
    m_clientIds.SetAt(clientName, id);
    if (id > m_lastClientId) m_lastClientId = id;
  }
}

void CWeatherStore::LoadRequests() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CMutexLock mutex(kRequestsMutex);
  if (!mutex.IsHeld()) return;
  m_requests.RemoveAll();
  m_requestClients.clear();

  std::vector<CString> names;
  CString name;
  CVORegistry requests(HKEY_LOCAL_MACHINE, kRequestsKey);
  if (requests.GetKey()) {
    for (BOOL more = requests.EnumFirstKey(name); more; more = requests.EnumNextKey(name)) names.push_back(name);
    for (const CString& keyName : names) {
      unsigned int id = 0;
      if (swscanf(keyName, u"%u", &id) != 1) continue;
      CVORegistry key(requests.GetKey(), keyName);
      if (!key.GetKey()) continue;
      REQUEST_REC request;
      request.sourceId = key.GetDWORD(u"source", 0);
      request.cityCode = key.GetString(u"code", u"");
      if (request.sourceId == 0) continue;
      m_requests.SetAt(id, request);
      if (id > m_lastRequestId) m_lastRequestId = id;
    }
  }

  names.clear();
  CVORegistry pairs(HKEY_LOCAL_MACHINE, kRequestClientsKey);
  if (!pairs.GetKey()) return;
  for (BOOL more = pairs.EnumFirstKey(name); more; more = pairs.EnumNextKey(name)) names.push_back(name);
  for (const CString& keyName : names) {
    int index = 0;
    if (swscanf(keyName, u"%d", &index) != 1) continue;
    CVORegistry key(pairs.GetKey(), keyName);
    if (!key.GetKey()) continue;
    const UINT32 requestId = key.GetDWORD(u"RequestID", 0);
    const UINT32 clientId = key.GetDWORD(u"ClientID", 0);
    if (requestId != 0 && clientId != 0) m_requestClients.push_back(REQUEST_CLIENT_REC{requestId, clientId});
  }
}

void CWeatherStore::LoadForecasts() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CMutexLock mutex(kWeatherMutex);
  if (!mutex.IsHeld()) return;
  ClearForecasts();
  CVORegistry forecasts(HKEY_LOCAL_MACHINE, kForecastsKey);
  if (!forecasts.GetKey()) return;

  CIdSet seen;
  CString name;
  for (BOOL more = forecasts.EnumFirstValue(name); more; more = forecasts.EnumNextValue(name)) {
    UINT32 requestId = 0;
    if (!RequestIdOfValueName(name, &requestId)) continue;
    if (std::find(seen.begin(), seen.end(), requestId) != seen.end()) continue;
    seen.push_back(requestId);

    const std::vector<BYTE> bytes = ReadForecastChunks(forecasts.GetKey(), requestId);
    CByteStorage stream;
    if (!bytes.empty() && !stream.Write(bytes.data(), static_cast<DWORD>(bytes.size()))) continue;
    stream.Seek(0);
    CWeatherData* data = new (std::nothrow) CWeatherData();
    if (data == nullptr) continue;
    data->AddRef();
    // A forecast that does not load is left in the registry as it is.
    if (FAILED(data->Load(&stream)) || !m_forecasts.SetAt(requestId, data)) data->Release();
  }
}

namespace {

// Values as they are stored, read without writing anything back.
bool StoredDword(HKEY key, LPCWSTR name, DWORD* value) {
  DWORD type = 0, size = sizeof(*value);
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
         type == REG_DWORD && size == sizeof(*value);
}

bool StoredTextIs(HKEY key, LPCWSTR name, const CString& text) {
  const DWORD wanted = static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR));
  std::vector<WCHAR> buffer(text.GetLength() + 2, 0);
  DWORD type = 0, size = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
      type != REG_SZ || size != wanted)
    return false;
  return wcscmp(buffer.data(), text) == 0;
}

std::vector<CString> SubkeyNames(CVORegistry& key) {
  std::vector<CString> names;
  CString name;
  for (BOOL more = key.EnumFirstKey(name); more; more = key.EnumNextKey(name)) names.push_back(name);
  return names;
}

// Sets each value that differs from what is stored; true when something was written.
bool PutDword(CVORegistry& key, LPCWSTR name, DWORD value) {
  DWORD stored = 0;
  if (StoredDword(key.GetKey(), name, &stored) && stored == value) return false;
  key.SetDWORD(name, value);
  return true;
}

bool PutText(CVORegistry& key, LPCWSTR name, const CString& text) {
  if (StoredTextIs(key.GetKey(), name, text)) return false;
  key.SetString(name, text);
  return true;
}

}  // namespace

// Brings the two trees to what memory holds, writing only what differs: a save that changes one
// request touches that request's key and the pairs that moved, and a save that changes nothing
// writes nothing. The layout stays what readers know: one subkey per request named by its id,
// one per pair named by its index from 0.
void CWeatherStore::SaveRequests() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CMutexLock mutex(kRequestsMutex);
  if (!mutex.IsHeld()) return;
  CVORegistry component(HKEY_LOCAL_MACHINE, kComponentKey, TRUE, FALSE);
  if (!component.GetKey()) return;
  bool wrote = component.GetDisposition() == REG_CREATED_NEW_KEY;

  CVORegistry requests(component.GetKey(), kRequestsName, TRUE, FALSE);
  if (requests.GetKey()) {
    wrote |= requests.GetDisposition() == REG_CREATED_NEW_KEY;
    for (const CString& name : SubkeyNames(requests)) {
      unsigned int id = 0;
      // Only the key a request of memory would have stays; anything else under the tree goes.
      const bool kept = swscanf(name, u"%u", &id) == 1 && NumberName(id) == name && m_requests.LookupPtr(id) != nullptr;
      if (!kept) wrote |= DeleteKeyTree(requests.GetKey(), name) != FALSE;
    }
    for (DWORD cursor = m_requests.GetStartPosition(); cursor != 0;) {
      const CRequestMap::CEntry* entry = m_requests.NextEntry(cursor);
      if (entry == nullptr) break;
      CVORegistry key(requests.GetKey(), NumberName(entry->key), TRUE, FALSE);
      if (!key.GetKey()) continue;
      wrote |= key.GetDisposition() == REG_CREATED_NEW_KEY;
      wrote |= PutDword(key, u"source", entry->value.sourceId);
      wrote |= PutText(key, u"code", entry->value.cityCode);
    }
  }

  CVORegistry pairs(component.GetKey(), kRequestClientsName, TRUE, FALSE);
  if (pairs.GetKey()) {
    wrote |= pairs.GetDisposition() == REG_CREATED_NEW_KEY;
    for (const CString& name : SubkeyNames(pairs)) {
      unsigned int index = 0;
      const bool kept = swscanf(name, u"%u", &index) == 1 && NumberName(index) == name && index < m_requestClients.size();
      if (!kept) wrote |= DeleteKeyTree(pairs.GetKey(), name) != FALSE;
    }
    for (size_t index = 0; index < m_requestClients.size(); ++index) {
      CVORegistry key(pairs.GetKey(), NumberName(static_cast<UINT32>(index)), TRUE, FALSE);
      if (!key.GetKey()) continue;
      wrote |= key.GetDisposition() == REG_CREATED_NEW_KEY;
      wrote |= PutDword(key, u"RequestID", m_requestClients[index].requestId);
      wrote |= PutDword(key, u"ClientID", m_requestClients[index].clientId);
    }
  }
  if (wrote) RegFlushKey(component.GetKey());
}

void CWeatherStore::WriteClientKey(const CString& name, UINT32 id, const CString& group) {
  // Under the Clients mutex, so that another process loading the clients never sees a key
  // without its ID.
  CMutexLock mutex(kClientsMutex);
  if (!mutex.IsHeld()) return;
  CVORegistry key(HKEY_LOCAL_MACHINE, SubkeyPath(kClientsKey, name), TRUE);
  if (!key.GetKey()) return;
  key.SetDWORD(u"ID", id);
  key.SetString(u"Group", group);
}

void CWeatherStore::DeleteClientKey(const CString& name) {
  CMutexLock mutex(kClientsMutex);
  if (!mutex.IsHeld()) return;
  DeleteKeyTree(HKEY_LOCAL_MACHINE, SubkeyPath(kClientsKey, name));
  RegFlushKey(HKEY_LOCAL_MACHINE);
}

void CWeatherStore::WriteForecast(IWeatherData* data) {
  if (data == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const UINT32 requestId = static_cast<UINT32>(data->GetRequestId());
  if (requestId == 0 || m_requests.LookupPtr(requestId) == nullptr) return;
  CByteStorage saved;
  if (FAILED(data->Save(&saved))) return;
  // Under the Weather mutex, so that a reader in another process never joins chunks of two
  // different writes.
  CMutexLock mutex(kWeatherMutex);
  if (!mutex.IsHeld()) return;
  CVORegistry forecasts(HKEY_LOCAL_MACHINE, kForecastsKey, TRUE);
  if (!forecasts.GetKey()) return;
  DeleteForecastChunks(forecasts.GetKey(), requestId);
  WriteForecastChunks(forecasts.GetKey(), requestId, saved.GetBuffer(), saved.GetSize());
}

void CWeatherStore::DeleteForecastValues(UINT32 requestId) {
  CMutexLock mutex(kWeatherMutex);
  if (!mutex.IsHeld()) return;
  CVORegistry forecasts(HKEY_LOCAL_MACHINE, kForecastsKey);
  if (forecasts.GetKey()) DeleteForecastChunks(forecasts.GetKey(), requestId);
}
