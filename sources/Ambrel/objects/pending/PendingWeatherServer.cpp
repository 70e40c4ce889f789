// Stand-in for the server proxy until the client side of the service lands: every command
// fails as it does when no service is running.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/ObjectFactories.h"

namespace {

class CPendingWeatherServer final
    : public CComRefCount<CComQueryInterface<IWeatherServer, IID_IWeatherServer>> {
 public:
  HRESULT RegisterClient(LPCWSTR, LPCWSTR, INT32*) override { return E_NOTIMPL; }
  HRESULT UnregisterClient(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT Attach(IWeatherClient*, LPCWSTR, INT32*) override { return E_NOTIMPL; }
  HRESULT Detach() override { return E_NOTIMPL; }
  HRESULT RemoveAllRequests() override { return E_NOTIMPL; }
  HRESULT AddDefaultSourceRequest(UINT32, INT32*) override { return E_NOTIMPL; }
  HRESULT AddRequest(INT32, LPCWSTR, INT32*) override { return E_NOTIMPL; }
  HRESULT RemoveRequest(INT32) override { return E_NOTIMPL; }
  HRESULT UpdateRequest(INT32, INT32) override { return E_NOTIMPL; }
  HRESULT UpdateAll(INT32) override { return E_NOTIMPL; }
  HRESULT ShowOptions(INT32) override { return E_NOTIMPL; }
  INT32 IsSourceInUse(INT32) override { return 0; }
};

}  // namespace

IWeatherServer* qor::ambrel::NewWeatherServer() { return new CPendingWeatherServer(); }
