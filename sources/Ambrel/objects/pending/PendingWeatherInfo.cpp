// Stand-in for the weather info object until the data model lands.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/ObjectFactories.h"

namespace {

// Reads as an empty entry: IsEmpty is true and each value getter reports false without touching
// its out parameter. Units are 0, and every setter, Merge, Save and Load return E_NOTIMPL, so
// nothing can fill it.
class CPendingWeatherInfo final : public CComRefCount<CComQueryInterface<IWeatherInfo, IID_IWeatherInfo>> {
 public:
  void GetDate(SYSTEMTIME* out) override {
    // A null pointer is skipped; otherwise every SYSTEMTIME field is set to 0.
    if (out != nullptr) *out = SYSTEMTIME{};
  }
  INT32 GetHour() override { return -1; }
  bool IsEmpty() override { return true; }
  bool GetValue(INT32, UINT32, INT32*) override { return false; }
  bool GetLowValue(INT32, UINT32, INT32*) override { return false; }
  bool GetHighValue(INT32, UINT32, INT32*) override { return false; }
  UINT32 GetUnits() override { return 0; }
  HRESULT SetUnits(UINT32) override { return E_NOTIMPL; }
  HRESULT SetDate(const SYSTEMTIME*) override { return E_NOTIMPL; }
  HRESULT SetHour(INT32) override { return E_NOTIMPL; }
  HRESULT SetValue(INT32, INT32, INT32) override { return E_NOTIMPL; }
  HRESULT Merge(IWeatherInfo*, INT32) override { return E_NOTIMPL; }
  HRESULT Save(CStream*) override { return E_NOTIMPL; }
  HRESULT Load(CStream*) override { return E_NOTIMPL; }
};

}  // namespace

// Each call makes a separate object.
IWeatherInfo* qor::ambrel::NewWeatherInfo() { return new CPendingWeatherInfo(); }
