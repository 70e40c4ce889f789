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

void CWeatherStore::SaveRequests() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CMutexLock mutex(kRequestsMutex);
  CVORegistry component(HKEY_LOCAL_MACHINE, kComponentKey, TRUE);
  if (!component.GetKey()) return;

  DeleteKeyTree(component.GetKey(), kRequestsName);
  CVORegistry requests(component.GetKey(), kRequestsName, TRUE);
  if (requests.GetKey()) {
    for (DWORD cursor = m_requests.GetStartPosition(); cursor != 0;) {
      const CRequestMap::CEntry* entry = m_requests.NextEntry(cursor);
      if (entry == nullptr) break;
      CVORegistry key(requests.GetKey(), NumberName(entry->key), TRUE);
      if (!key.GetKey()) continue;
      key.SetDWORD(u"source", entry->value.sourceId);
      key.SetString(u"code", entry->value.cityCode);
    }
  }

  DeleteKeyTree(component.GetKey(), kRequestClientsName);
  CVORegistry pairs(component.GetKey(), kRequestClientsName, TRUE);
  if (pairs.GetKey()) {
    for (size_t index = 0; index < m_requestClients.size(); ++index) {
      CVORegistry key(pairs.GetKey(), NumberName(static_cast<UINT32>(index)), TRUE);
      if (!key.GetKey()) continue;
      key.SetDWORD(u"RequestID", m_requestClients[index].requestId);
      key.SetDWORD(u"ClientID", m_requestClients[index].clientId);
    }
  }
  RegFlushKey(component.GetKey());
}

void CWeatherStore::WriteClientKey(const CString& name, UINT32 id, const CString& group) {
  // Under the Clients mutex, so that another process loading the clients never sees a key
  // without its ID.
  CMutexLock mutex(kClientsMutex);
  CVORegistry key(HKEY_LOCAL_MACHINE, SubkeyPath(kClientsKey, name), TRUE);
  if (!key.GetKey()) return;
  key.SetDWORD(u"ID", id);
  key.SetString(u"Group", group);
}

void CWeatherStore::DeleteClientKey(const CString& name) {
  CMutexLock mutex(kClientsMutex);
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
  CVORegistry forecasts(HKEY_LOCAL_MACHINE, kForecastsKey, TRUE);
  if (!forecasts.GetKey()) return;
  DeleteForecastChunks(forecasts.GetKey(), requestId);
  WriteForecastChunks(forecasts.GetKey(), requestId, saved.GetBuffer(), saved.GetSize());
}

void CWeatherStore::DeleteForecastValues(UINT32 requestId) {
  CMutexLock mutex(kWeatherMutex);
  CVORegistry forecasts(HKEY_LOCAL_MACHINE, kForecastsKey);
  if (forecasts.GetKey()) DeleteForecastChunks(forecasts.GetKey(), requestId);
}
