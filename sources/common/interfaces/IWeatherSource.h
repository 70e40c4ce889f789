// One configured way of fetching forecasts: a provider library (".dll") or a weather
// template (".tpl"), with its name and id.
#pragma once

#include <windows.h>

// {57C39676-4604-4BCD-BBF9-978E610F2DA0}
inline constexpr IID IID_IWeatherSource = {
    0x57C39676, 0x4604, 0x4BCD, {0xBB, 0xF9, 0x97, 0x8E, 0x61, 0x0F, 0x2D, 0xA0}};

// Results of GetCodeType.
enum : INT32 { WEATHER_CODE_TYPE_UNKNOWN = -1, WEATHER_CODE_TYPE_DLL = 0, WEATHER_CODE_TYPE_TPL = 1 };

// Strings returned belong to the source and stay valid while it lives.
struct IWeatherSource : public IUnknown {
  virtual INT32 GetId() = 0;                                                   // 3
  virtual LPCWSTR GetName() = 0;                                               // 4
  virtual LPCWSTR GetFile() = 0;                                               // 5
  virtual INT32 GetProviderCaps() = 0;                                         // 6
  virtual LPCWSTR GetProviderDescription() = 0;                                // 7
  virtual INT32 GetCodeType() = 0;                                             // 8
  virtual UINT32 GetCodeTypeMask() = 0;                                        // 9
  virtual INT32 GetDefaultCodeType() = 0;                                      // 10
  virtual HRESULT SetId(INT32 id) = 0;                                         // 11
  virtual HRESULT SetName(LPCWSTR name) = 0;                                   // 12
  virtual HRESULT SetFile(LPCWSTR file) = 0;                                   // 13
  virtual HRESULT SetDefaultCodeType(INT32 codeType) = 0;                      // 14
  virtual HRESULT LoadProviderInfo() = 0;                                      // 15
  // An icon of cx by cy pixels that the caller destroys, or null.
  virtual HICON GetIcon(INT32 cx, INT32 cy) = 0;                               // 16
 protected:
  virtual ~IWeatherSource() = default;                                         // 17
};
