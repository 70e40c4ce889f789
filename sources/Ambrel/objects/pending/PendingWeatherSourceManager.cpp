// Stand-in for the process's source manager until sources land: an empty list.
#include "com/ComQueryInterface.h"
#include "com/ComRefCount.h"
#include "objects/ObjectFactories.h"

namespace {

// Behaves as a list with no sources: count 0, each lookup null, FindSource -1 and default id 0.
// AddSource, SetDefaultSourceId and Reload return E_NOTIMPL, so the list stays empty.
class CPendingWeatherSourceManager final
    : public CComRefCount<CComQueryInterface<IWeatherSourceManager, IID_IWeatherSourceManager>> {
 public:
  INT32 GetCount() override { return 0; }
  HRESULT AddSource(IWeatherSource*) override { return E_NOTIMPL; }
  // Deletes return E_FAIL rather than E_NOTIMPL, because with no sources no index or id can match.
  HRESULT DeleteSource(INT32) override { return E_FAIL; }
  HRESULT DeleteSourceById(INT32) override { return E_FAIL; }
  IWeatherSource* GetSource(INT32) override { return nullptr; }
  IWeatherSource* GetSourceById(INT32) override { return nullptr; }
  HRESULT SetDefaultSourceId(INT32) override { return E_NOTIMPL; }
  INT32 GetDefaultSourceId() override { return 0; }
  IWeatherSource* GetDefaultSource() override { return nullptr; }
  INT32 FindSource(INT32) override { return -1; }
  HRESULT Reload() override { return E_NOTIMPL; }
  // Every candidate source is accepted, whatever its arguments.
  INT32 CheckNewSource(LPCWSTR, LPCWSTR, INT32) override { return WEATHER_SOURCE_OK; }
};

}  // namespace

IWeatherSourceManager* qor::ambrel::NewWeatherSourceManager() {
  return new CPendingWeatherSourceManager();
}
