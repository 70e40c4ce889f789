// Stand-in for a weather source until sources land: an empty source that stores nothing.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/ObjectFactories.h"

namespace {

// An empty source: id 0, empty name and file, no provider capabilities and an empty code-type
// mask. Every setter and LoadProviderInfo return E_NOTIMPL, so the values below never change.
class CPendingWeatherSource final
    : public CComRefCount<CComQueryInterface<IWeatherSource, IID_IWeatherSource>> {
 public:
  INT32 GetId() override { return 0; }
  LPCWSTR GetName() override { return u""; }
  LPCWSTR GetFile() override { return u""; }
  INT32 GetProviderCaps() override { return 0; }
  LPCWSTR GetProviderDescription() override { return u""; }
  INT32 GetCodeType() override { return WEATHER_CODE_TYPE_UNKNOWN; }
  UINT32 GetCodeTypeMask() override { return 0; }
  INT32 GetDefaultCodeType() override { return 32; }
  HRESULT SetId(INT32) override { return E_NOTIMPL; }
  HRESULT SetName(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT SetFile(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT SetDefaultCodeType(INT32) override { return E_NOTIMPL; }
  HRESULT LoadProviderInfo() override { return E_NOTIMPL; }
  // No icon for any size.
  HICON GetIcon(INT32, INT32) override { return nullptr; }
};

}  // namespace

// Each call makes a separate source, so callers share nothing.
IWeatherSource* qor::ambrel::NewWeatherSource() { return new CPendingWeatherSource(); }
