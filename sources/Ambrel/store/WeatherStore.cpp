// The store's operations on its memory; the registry side is in WeatherStoreRegistry.cpp.
#include "store/WeatherStore.h"

#include "data/WeatherUnits.h"
#include "streams/stream.h"

#include <win/device.h>
#include <win/text.h>

#include <algorithm>

namespace {

constexpr int kMapSizeBits = 5;

bool Contains(const CIdSet& set, UINT32 id) { return std::find(set.begin(), set.end(), id) != set.end(); }

// Keeps the getters' results free of repeats: pairs read from the registry are stored as found and
// may name one id twice.
void AddOnce(CIdSet& set, UINT32 id) {
  if (!Contains(set, id)) set.push_back(id);
}

}  // namespace

// Both counters start at 0, so the first id given in an empty store is 1.
CWeatherStore::CWeatherStore()
    : m_lastClientId(0),
      m_lastRequestId(0),
      m_clients(kMapSizeBits),
      m_clientIds(kMapSizeBits),
      m_requests(kMapSizeBits),
      m_forecasts(kMapSizeBits) {}

CWeatherStore::~CWeatherStore() { ClearForecasts(); }

// Holding the store's lock across all three keeps this process's other threads out until every
// part is read; a part whose named mutex can't be taken keeps what it held.
void CWeatherStore::Load() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  LoadClients();
  LoadRequests();
  LoadForecasts();
}

void CWeatherStore::Reset() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_clients.RemoveAll();
  m_clientIds.RemoveAll();
  m_requests.RemoveAll();
  m_requestClients.clear();
  ClearForecasts();
  m_lastClientId = 0;
  m_lastRequestId = 0;
}

// The map is emptied before any Release, so no entry points at an object while it is being
// released. Callers other than the destructor already hold the store's lock.
void CWeatherStore::ClearForecasts() {
  std::vector<IWeatherData*> held;
  for (DWORD cursor = m_forecasts.GetStartPosition(); cursor != 0;) {
    const CForecastMap::CEntry* entry = m_forecasts.NextEntry(cursor);
    if (entry != nullptr && entry->value != nullptr) held.push_back(entry->value);
  }
  m_forecasts.RemoveAll();
  for (IWeatherData* data : held) data->Release();
}

UINT32 CWeatherStore::FindClient(LPCWSTR name) {
  if (name == nullptr || name[0] == 0) return 0;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const UINT32* id = m_clientIds.LookupPtr(CString(name));
  return id != nullptr ? *id : 0;
}

UINT32 CWeatherStore::RegisterClient(LPCWSTR name, LPCWSTR group) {
  // The name becomes a registry key below Clients, where a backslash would make a path.
  if (name == nullptr || name[0] == 0 || wcschr(name, u'\\') != nullptr) return 0;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const CString clientName(name);
  const CString clientGroup(group);
  // A known name keeps its id, so registering twice returns one number; the recursive lock lets
  // FindClient lock again.
  UINT32 id = FindClient(name);
  if (id == 0) id = ++m_lastClientId;
  m_clients.SetAt(id, CLIENT_REC{clientName, clientGroup});
  m_clientIds.SetAt(clientName, id);
  // If the Clients mutex can't be taken, memory changes anyway and the registry key is left as it
  // was.
  WriteClientKey(clientName, id, clientGroup);
  return id;
}

void CWeatherStore::UnregisterClient(LPCWSTR name) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const UINT32 id = FindClient(name);
  if (id != 0) RemoveClient(id);
}

// Purge without save drops the client's pairs and whatever they alone held, but the request trees
// in the registry keep their old contents until a later SaveRequests. Example: client 3 alone
// holds request 7, so pair (7, 3), request 7 and forecast 7 all go.
void CWeatherStore::RemoveClient(UINT32 clientId) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const CLIENT_REC* client = m_clients.LookupPtr(clientId);
  if (client != nullptr && !client->name.IsEmpty()) {
    const CString name = client->name;
    m_clientIds.RemoveKey(name);
    DeleteClientKey(name);
  }
  m_clients.RemoveKey(clientId);
  Purge(false);
}

void CWeatherStore::GroupMembers(UINT32 clientId, CIdSet& members) const {
  members.clear();
  const CLIENT_REC* client = m_clients.LookupPtr(clientId);
  // The client stands alone when it is unknown or has no group; otherwise the loop also finds the
  // client itself, whose group matches.
  if (client == nullptr || client->group.IsEmpty()) {
    members.push_back(clientId);
    return;
  }
  const CString group = client->group;
  for (DWORD cursor = m_clients.GetStartPosition(); cursor != 0;) {
    const CClientMap::CEntry* entry = m_clients.NextEntry(cursor);
    if (entry != nullptr && entry->value.group == group) members.push_back(entry->key);
  }
}

bool CWeatherStore::IsPaired(UINT32 requestId, UINT32 clientId) const {
  return std::any_of(m_requestClients.begin(), m_requestClients.end(), [&](const REQUEST_CLIENT_REC& pair) {
    return pair.requestId == requestId && pair.clientId == clientId;
  });
}

bool CWeatherStore::HasPair(UINT32 requestId) const {
  return std::any_of(m_requestClients.begin(), m_requestClients.end(),
                     [&](const REQUEST_CLIENT_REC& pair) { return pair.requestId == requestId; });
}

UINT32 CWeatherStore::AddRequest(UINT32 clientId, const REQUEST_REC& request) {
  if (clientId == 0) return 0;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // A request held by nobody who is registered would only wait for the next purge.
  if (m_clients.LookupPtr(clientId) == nullptr) return 0;
  CIdSet members;
  GroupMembers(clientId, members);

  // A request with the same source and city code is reused, so groups asking for one city share a
  // request and its forecast. Example: clients 2 and 5 share group G; a new {1, X} gets
  // m_lastRequestId + 1 and is paired with both.
  UINT32 requestId = 0;
  for (DWORD cursor = m_requests.GetStartPosition(); cursor != 0;) {
    const CRequestMap::CEntry* entry = m_requests.NextEntry(cursor);
    if (entry != nullptr && entry->value.sourceId == request.sourceId && entry->value.cityCode == request.cityCode) {
      requestId = entry->key;
      break;
    }
  }
  if (requestId == 0) {
    requestId = ++m_lastRequestId;
    m_requests.SetAt(requestId, request);
  }
  for (UINT32 member : members)
    if (!IsPaired(requestId, member)) m_requestClients.push_back(REQUEST_CLIENT_REC{requestId, member});
  SaveRequests();
  return requestId;
}

// Removing a request for one member removes it for the whole group; anyRequest ignores requestId.
// Returns true when a pair went, so callers purge only after a change.
bool CWeatherStore::RemovePairsOf(UINT32 clientId, UINT32 requestId, bool anyRequest) {
  CIdSet members;
  GroupMembers(clientId, members);
  const size_t before = m_requestClients.size();
  std::erase_if(m_requestClients, [&](const REQUEST_CLIENT_REC& pair) {
    return (anyRequest || pair.requestId == requestId) && Contains(members, pair.clientId);
  });
  return m_requestClients.size() != before;
}

void CWeatherStore::RemoveRequest(UINT32 clientId, UINT32 requestId) {
  if (clientId == 0 || requestId == 0) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (RemovePairsOf(clientId, requestId, false)) Purge(true);
}

void CWeatherStore::RemoveAllRequests(UINT32 clientId) {
  if (clientId == 0) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (RemovePairsOf(clientId, 0, true)) Purge(true);
}

// Includes requests loaded from the registry that no pair holds and that no Purge has dropped yet.
BOOL CWeatherStore::IsSourceInUse(UINT32 sourceId) {
  if (sourceId == 0) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (DWORD cursor = m_requests.GetStartPosition(); cursor != 0;) {
    const CRequestMap::CEntry* entry = m_requests.NextEntry(cursor);
    if (entry != nullptr && entry->value.sourceId == sourceId) return TRUE;
  }
  return FALSE;
}

BOOL CWeatherStore::GetRequest(UINT32 requestId, REQUEST_REC& request) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const REQUEST_REC* found = m_requests.LookupPtr(requestId);
  if (found == nullptr) return FALSE;
  request = *found;
  return TRUE;
}

void CWeatherStore::GetClientRequests(UINT32 clientId, CIdSet& requests) {
  requests.clear();
  if (clientId == 0) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (const REQUEST_CLIENT_REC& pair : m_requestClients)
    if (pair.clientId == clientId) AddOnce(requests, pair.requestId);
}

// Ids are taken from the pairs, not the request map, in the order they first appear there.
void CWeatherStore::GetAllRequests(CIdSet& requests) {
  requests.clear();
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (const REQUEST_CLIENT_REC& pair : m_requestClients) AddOnce(requests, pair.requestId);
}

void CWeatherStore::GetRequestClients(UINT32 requestId, CIdSet& clients) {
  clients.clear();
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (const REQUEST_CLIENT_REC& pair : m_requestClients)
    if (pair.requestId == requestId) AddOnce(clients, pair.clientId);
}

IWeatherData* CWeatherStore::GetForecast(UINT32 requestId) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  IWeatherData* const* found = m_forecasts.LookupPtr(requestId);
  return found != nullptr ? *found : nullptr;
}

bool CWeatherStore::SaveForecast(UINT32 requestId, CStream* stream) {
  if (stream == nullptr) return false;
  // The lock is held through Save, so a Purge or StoreFetched on another thread can't release or
  // change the forecast mid-write.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  IWeatherData* data = GetForecast(requestId);
  return data != nullptr && SUCCEEDED(data->Save(stream));
}

void CWeatherStore::StoreFetched(IWeatherData* data) {
  if (data == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const UINT32 requestId = static_cast<UINT32>(data->GetRequestId());
  if (m_requests.LookupPtr(requestId) == nullptr) return;
  IWeatherData* stored = GetForecast(requestId);
  if (stored == nullptr) {
    // The store takes its own reference; if SetAt fails it gives it back, leaving the caller's
    // count as it was.
    data->AddRef();
    if (!m_forecasts.SetAt(requestId, data)) {
      data->Release();
      return;
    }
    WriteForecast(data);
    return;
  }
  const INT32 status = data->GetStatus();
  // Every status replaces the stored one; only WEATHER_STATUS_DONE also brings the time, when set,
  // and the non-empty items.
  stored->SetStatus(status);
  if (status == WEATHER_STATUS_DONE) {
    SYSTEMTIME time{};
    INT32 isSet = 0;
    data->GetTime(&time, &isSet);
    if (isSet) stored->SetTime(&time);
    // The items are taken by reference; the same object handed in again adds nothing new.
    if (stored != data) {
      for (INT32 i = 0, count = data->GetCount(); i < count; ++i) {
        IWeatherInfo* item = data->GetItem(i);
        if (item != nullptr && !item->IsEmpty()) stored->AddItem(item);
      }
    }
  }
  // Other statuses keep the stored items and time: only the status is new.
  WriteForecast(stored);
}

bool CWeatherStore::Purge(bool save) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  bool removedAny = false;
  // Each round drops pairs whose client or request is gone, then requests no pair holds, then
  // forecasts without a request or pair, and rounds repeat until one removes nothing. Example:
  // client 4 alone held request 9; round one takes pair (9, 4), request 9 and forecast 9, and
  // round two finds nothing.
  for (bool removed = true; removed;) {
    removed = false;
    const size_t pairs = m_requestClients.size();
    std::erase_if(m_requestClients, [&](const REQUEST_CLIENT_REC& pair) {
      return m_clients.LookupPtr(pair.clientId) == nullptr || m_requests.LookupPtr(pair.requestId) == nullptr;
    });
    removed |= m_requestClients.size() != pairs;

    // Ids are collected first and removed after the walk, so the map does not change under its
    // cursor.
    CIdSet orphans;
    for (DWORD cursor = m_requests.GetStartPosition(); cursor != 0;) {
      const CRequestMap::CEntry* entry = m_requests.NextEntry(cursor);
      if (entry != nullptr && !HasPair(entry->key)) orphans.push_back(entry->key);
    }
    for (UINT32 id : orphans) m_requests.RemoveKey(id);
    removed |= !orphans.empty();

    CIdSet stale;
    for (DWORD cursor = m_forecasts.GetStartPosition(); cursor != 0;) {
      const CForecastMap::CEntry* entry = m_forecasts.NextEntry(cursor);
      if (entry != nullptr && (m_requests.LookupPtr(entry->key) == nullptr || !HasPair(entry->key)))
        stale.push_back(entry->key);
    }
    for (UINT32 id : stale) {
      IWeatherData* data = nullptr;
      // The pointer is read before removal and released after it; the forecast's registry values
      // go too, under the Weather mutex.
      m_forecasts.Lookup(id, data);
      m_forecasts.RemoveKey(id);
      if (data != nullptr) data->Release();
      DeleteForecastValues(id);
    }
    removed |= !stale.empty();
    removedAny |= removed;
  }
  if (save) SaveRequests();
  return removedAny;
}

// The guard lets one caller reset the store per change of RootGeneration even when threads race;
// callers then use the store under its own lock. After a Reset the store stays empty until Load is
// called.
CWeatherStore& GetWeatherStore() {
  static CWeatherStore store;
  static unsigned generation = 0;
  static std::mutex guard;
  std::lock_guard<std::mutex> lock(guard);
  const unsigned now = qor::device::RootGeneration();
  if (generation != now) {
    store.Reset();
    generation = now;
  }
  return store;
}
