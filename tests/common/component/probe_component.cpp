// A component library for the loader's tests. Its WeatherServer counts Detach calls in the
// registry (the count must outlive the library, which the tests unload).
#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherServer.h"
#include "registry/vo_registry.h"

namespace {

// Every method except Detach succeeds without doing anything. Reference counting and
// QueryInterface come from the two base templates.
class CProbeServer final : public CComRefCount<CComQueryInterface<IWeatherServer, IID_IWeatherServer>> {
 public:
  HRESULT RegisterClient(LPCWSTR, LPCWSTR, INT32*) override { return S_OK; }
  HRESULT UnregisterClient(LPCWSTR) override { return S_OK; }
  HRESULT Attach(IWeatherClient*, LPCWSTR, INT32*) override { return S_OK; }
  HRESULT Detach() override {
    // The key is opened with both flags TRUE, so the first Detach on a fresh device can create it.
    // GetDWORD's default of 0 makes that first count 1.
    CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Qor Tests\\Probe", TRUE, TRUE);
    key.SetDWORD(u"Detached", key.GetDWORD(u"Detached", 0) + 1);
    return S_OK;
  }
  HRESULT RemoveAllRequests() override { return S_OK; }
  HRESULT AddDefaultSourceRequest(UINT32, INT32*) override { return S_OK; }
  HRESULT AddRequest(INT32, LPCWSTR, INT32*) override { return S_OK; }
  HRESULT RemoveRequest(INT32) override { return S_OK; }
  HRESULT UpdateRequest(INT32, INT32) override { return S_OK; }
  HRESULT UpdateAll(INT32) override { return S_OK; }
  HRESULT ShowOptions(INT32) override { return S_OK; }
  // Reports every source as unused.
  INT32 IsSourceInUse(INT32) override { return 0; }
};

// IProbe adds nothing to IUnknown. It only gives CProbeObject an interface and IID to answer for.
struct IProbe : IUnknown {};
// {3C1B52A0-8F44-4E1D-9A0B-5D2E6C7F8A91}
constexpr IID IID_IProbe = {0x3C1B52A0, 0x8F44, 0x4E1D, {0x9A, 0x0B, 0x5D, 0x2E, 0x6C, 0x7F, 0x8A, 0x91}};

class CProbeObject final : public CComRefCount<CComQueryInterface<IProbe, IID_IProbe>> {};

}  // namespace

// C linkage and default visibility keep the export names unmangled, so the loader can find them by
// name. Each call returns a new object.
extern "C" __attribute__((visibility("default"))) IWeatherServer* CreateWeatherServer() { return new CProbeServer(); }
extern "C" __attribute__((visibility("default"))) IUnknown* CreateProbeObject() { return new CProbeObject(); }
