// Stand-in for the process's weather storage until it lands: holds nothing.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/ObjectFactories.h"

namespace {

class CPendingWeatherStorage final
    : public CComRefCount<CComQueryInterface<IWeatherStorage, IID_IWeatherStorage>> {
 public:
  HRESULT PutWeatherData(IWeatherData*) override { return E_NOTIMPL; }
  IWeatherData* GetWeatherData(INT32) override { return nullptr; }
  HRESULT Clear() override { return S_OK; }
};

}  // namespace

IWeatherStorage* qor::ambrel::NewWeatherStorage() { return new CPendingWeatherStorage(); }
