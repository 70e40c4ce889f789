// The forecast of one request: request id, fetch status, fetch time and the forecast items,
// each item holding one reference. Its saved form is what the service stores and sends.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherData.h"

#include <vector>

class CWeatherData final : public CComRefCount<CComQueryInterface<IWeatherData, IID_IWeatherData>> {
 public:
  CWeatherData();
  ~CWeatherData() override;

  INT32 GetRequestId() override;
  INT32 GetStatus() override;
  void GetTime(SYSTEMTIME* out, INT32* isSet) override;
  INT32 GetCount() override;
  IWeatherInfo* GetItem(INT32 index) override;
  HRESULT SetRequestId(INT32 requestId) override;
  HRESULT SetStatus(INT32 status) override;
  HRESULT SetTime(const SYSTEMTIME* time) override;
  HRESULT Clear() override;
  // Empty items are skipped; night hours get the night sky codes; an item of the same day and
  // hour as a held one replaces it.
  HRESULT AddItem(IWeatherInfo* info) override;
  // Both drop the items older than yesterday first (Save) or last (Load).
  HRESULT Save(CStream* stream) override;
  // A form cut short (header or items) is refused with E_FAIL and leaves the object cleared.
  HRESULT Load(CStream* stream) override;

 private:
  void DropStaleItems();

  INT32 m_requestId;
  INT32 m_status;
  SYSTEMTIME m_time;
  std::vector<IWeatherInfo*> m_items;
};
