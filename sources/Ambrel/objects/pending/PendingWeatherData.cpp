// Stand-in for the weather data object until the data model lands: a live, counted object that
// answers queries and refuses the work.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/ObjectFactories.h"

namespace {

class CPendingWeatherData final : public CComRefCount<CComQueryInterface<IWeatherData, IID_IWeatherData>> {
 public:
  INT32 GetRequestId() override { return 0; }
  INT32 GetStatus() override { return 0; }
  void GetTime(SYSTEMTIME* /*out*/, INT32* isSet) override {
    if (isSet != nullptr) *isSet = 0;
  }
  INT32 GetCount() override { return 0; }
  IWeatherInfo* GetItem(INT32) override { return nullptr; }
  HRESULT SetRequestId(INT32) override { return E_NOTIMPL; }
  HRESULT SetStatus(INT32) override { return E_NOTIMPL; }
  HRESULT SetTime(const SYSTEMTIME*) override { return E_NOTIMPL; }
  HRESULT Clear() override { return E_NOTIMPL; }
  HRESULT AddItem(IWeatherInfo*) override { return E_NOTIMPL; }
  HRESULT Save(CStream*) override { return E_NOTIMPL; }
  HRESULT Load(CStream*) override { return E_NOTIMPL; }
};

}  // namespace

IWeatherData* qor::ambrel::NewWeatherData() { return new CPendingWeatherData(); }
