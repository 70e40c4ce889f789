// The service's memory of who asked for what: registered clients (name, group), requests (a
// source and a city code), which clients hold each request, and the last forecast of each
// request. Everything is mirrored in the registry below the component key as it changes, so it
// survives restarts and other programs can read the forecasts.
//
// Clients of one non-empty group share their requests. Ids are the highest given so far plus
// one; 0 means none.
//
// The command, worker and internal threads of the service all reach the store; every
// operation holds the store's lock, and other processes are kept out of the keys being
// rewritten by the named mutexes.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include "interfaces/IWeatherData.h"
#include "maps/scalar_map.h"
#include "maps/string_map.h"

#include <mutex>
#include <vector>

class CStream;

struct CLIENT_REC {
  CString name;
  CString group;
};

struct REQUEST_REC {
  UINT32 sourceId = 0;
  CString cityCode;
};

struct REQUEST_CLIENT_REC {
  UINT32 requestId;
  UINT32 clientId;
};

typedef std::vector<UINT32> CIdSet;

class CWeatherStore {
 public:
  CWeatherStore();
  ~CWeatherStore();
  CWeatherStore(const CWeatherStore&) = delete;
  CWeatherStore& operator=(const CWeatherStore&) = delete;

  // Clients, then requests, then forecasts, from the registry.
  void Load();
  void LoadClients();
  void LoadRequests();
  void LoadForecasts();
  // Forgets everything held in memory (counters too); the registry is not touched.
  void Reset();

  // The client's id, a new one for an unknown name; a known name gets its group replaced. 0 for
  // an empty name, or one that can't be a registry key name (it holds a backslash).
  UINT32 RegisterClient(LPCWSTR name, LPCWSTR group);
  UINT32 FindClient(LPCWSTR name);
  void UnregisterClient(LPCWSTR name);
  void RemoveClient(UINT32 clientId);

  // The id of the request with that source and city code (a new one when there is none),
  // paired with every member of the client's group; 0 for an unknown client.
  UINT32 AddRequest(UINT32 clientId, const REQUEST_REC& request);
  void RemoveRequest(UINT32 clientId, UINT32 requestId);
  void RemoveAllRequests(UINT32 clientId);
  BOOL IsSourceInUse(UINT32 sourceId);

  BOOL GetRequest(UINT32 requestId, REQUEST_REC& request);
  void GetClientRequests(UINT32 clientId, CIdSet& requests);
  void GetAllRequests(CIdSet& requests);
  void GetRequestClients(UINT32 requestId, CIdSet& clients);

  // The stored forecast, borrowed: the store keeps its reference, and a later change of the
  // store may release it. Code on another thread than the commands' uses SaveForecast.
  IWeatherData* GetForecast(UINT32 requestId);
  // The stored forecast's saved form, written under the store's lock; false when there is none
  // or it could not be saved.
  bool SaveForecast(UINT32 requestId, CStream* stream);
  // A freshly fetched forecast merged into the stored one and written to the registry. A
  // forecast of a request that no longer exists is not kept.
  void StoreFetched(IWeatherData* data);
  void WriteForecast(IWeatherData* data);

  // Drops pairs, requests and forecasts that nothing holds any more; true when something went.
  bool Purge(bool save);
  void SaveRequests();

 private:
  typedef CScalarMap<UINT32, CLIENT_REC> CClientMap;
  typedef CScalarMap<UINT32, REQUEST_REC> CRequestMap;
  typedef CScalarMap<UINT32, IWeatherData*> CForecastMap;

  void GroupMembers(UINT32 clientId, CIdSet& members) const;
  bool IsPaired(UINT32 requestId, UINT32 clientId) const;
  bool HasPair(UINT32 requestId) const;
  bool RemovePairsOf(UINT32 clientId, UINT32 requestId, bool anyRequest);
  void ClearForecasts();
  void DeleteForecastValues(UINT32 requestId);
  void WriteClientKey(const CString& name, UINT32 id, const CString& group);
  void DeleteClientKey(const CString& name);

  std::recursive_mutex m_lock;
  UINT32 m_lastClientId;
  UINT32 m_lastRequestId;
  CClientMap m_clients;
  CStringMapOf<UINT32> m_clientIds;
  CRequestMap m_requests;
  std::vector<REQUEST_CLIENT_REC> m_requestClients;
  CForecastMap m_forecasts;
};

// The service process's store. A process pointed at another device gets the store emptied
// (its next Load fills it from that device).
CWeatherStore& GetWeatherStore();
