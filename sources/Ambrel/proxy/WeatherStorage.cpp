/*
 * Keeps the latest weather data for each request id in a map that holds one reference per stored
 * object. PutWeatherData replaces an entry, and Clear or the destructor releases them all.
 */
#include "proxy/WeatherStorage.h"

#include "objects/ObjectFactories.h"

CWeatherStorage::CWeatherStorage() { m_data.SetInitialExponent(5); }

CWeatherStorage::~CWeatherStorage() { Clear(); }

// The old entry is released only after SetAt succeeds. If SetAt fails, the new reference is given
// back.
HRESULT CWeatherStorage::PutWeatherData(IWeatherData* data) {
  if (data == nullptr) return E_FAIL;
  const INT32 requestId = data->GetRequestId();
  // The new reference first: the object given may be the one stored.
  data->AddRef();
  IWeatherData* old = nullptr;
  const bool hadOld = m_data.Lookup(requestId, old);
  if (!m_data.SetAt(requestId, data)) {
    data->Release();
    return E_OUTOFMEMORY;
  }
  if (hadOld && old != nullptr) old->Release();
  return S_OK;
}

// The caller gets no reference of its own.
IWeatherData* CWeatherStorage::GetWeatherData(INT32 requestId) {
  IWeatherData* data = nullptr;
  return m_data.Lookup(requestId, data) ? data : nullptr;
}

HRESULT CWeatherStorage::Clear() {
  DWORD cursor = m_data.GetStartPosition();
  INT32 key = 0;
  IWeatherData* data = nullptr;
  while (cursor != 0 && m_data.GetNext(cursor, key, data)) {
    if (data != nullptr) data->Release();
  }
  m_data.RemoveAll();
  return S_OK;
}

IWeatherStorage* qor::ambrel::NewWeatherStorage() { return new CWeatherStorage(); }
