// The process's table of the latest forecast of each request; each stored object holds one
// reference. Not locked: a client that uses it from several threads serialises its calls.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherStorage.h"
#include "maps/scalar_map.h"

class CWeatherStorage final : public CComRefCount<CComQueryInterface<IWeatherStorage, IID_IWeatherStorage>> {
 public:
  CWeatherStorage();
  ~CWeatherStorage() override;

  HRESULT PutWeatherData(IWeatherData* data) override;
  IWeatherData* GetWeatherData(INT32 requestId) override;
  HRESULT Clear() override;

 private:
  CScalarMap<INT32, IWeatherData*> m_data;
};
