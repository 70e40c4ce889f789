// One weather source: a name, an id, and a provider library (".dll") or a weather template
// (".tpl"). What the provider says about itself (caps, description, accepted city-code types)
// is asked from its library once, when a getter first needs it.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherSource.h"

#include <win/cstring.h>

class CWeatherSource final : public CComRefCount<CComQueryInterface<IWeatherSource, IID_IWeatherSource>> {
 public:
  CWeatherSource() = default;

  INT32 GetId() override { return m_id; }
  LPCWSTR GetName() override { return m_name; }
  LPCWSTR GetFile() override { return m_file; }
  INT32 GetProviderCaps() override;
  LPCWSTR GetProviderDescription() override;
  INT32 GetCodeType() override;
  UINT32 GetCodeTypeMask() override;
  INT32 GetDefaultCodeType() override;
  HRESULT SetId(INT32 id) override;
  HRESULT SetName(LPCWSTR name) override;
  HRESULT SetFile(LPCWSTR file) override;
  HRESULT SetDefaultCodeType(INT32 codeType) override;
  HRESULT LoadProviderInfo() override;
  HICON GetIcon(INT32 cx, INT32 cy) override;

 private:
  void EnsureInfo();

  BOOL m_infoLoaded = FALSE;
  INT32 m_id = 0;
  CString m_name;
  CString m_file;
  INT32 m_providerCaps = 0;
  CString m_providerDescription;
  INT32 m_codeType = WEATHER_CODE_TYPE_UNKNOWN;
  UINT32 m_codeTypeMask = 0;
  INT32 m_defaultCodeType = -1;
};
