// Stand-in for the built-in provider until it lands: known under all its identifiers, fetches
// nothing.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/BuiltInProviderIds.h"
#include "objects/ObjectFactories.h"

namespace {

// QueryInterface answers for IID_IWeatherProvider and both alias identifiers with this one object.
// Every getter returns 0, empty text or null, and every action returns E_NOTIMPL.
class CPendingBuiltInProvider final
    : public CComRefCount<CComQueryInterface<IWeatherProvider, IID_IWeatherProvider,
                                             IID_BuiltInProviderAlias1, IID_BuiltInProviderAlias2>> {
 public:
  INT32 GetCaps() override { return 0; }
  LPCWSTR GetName() override { return u""; }
  LPCWSTR GetDescription() override { return u""; }
  UINT32 GetCodeTypes() override { return 0; }
  INT32 GetParam() override { return 0; }
  HICON GetIcon(INT32, INT32) override { return nullptr; }
  HRESULT SetParam(INT32) override { return E_NOTIMPL; }
  INT32 Reserved1() override { return 0; }
  // Returns the object itself without adding a reference, whatever the argument.
  void* Reserved2(void*) override { return this; }
  HRESULT GetWeather(LPCWSTR, INT32, IWeatherData*) override { return E_NOTIMPL; }
  HRESULT GetLogo(HBITMAP*, HBITMAP*) override { return E_NOTIMPL; }
  LPCWSTR GetHomePage() override { return u""; }
};

}  // namespace

// Each call makes a separate object, so callers share no state.
IWeatherProvider* qor::ambrel::NewWeatherProvider() { return new CPendingBuiltInProvider(); }
