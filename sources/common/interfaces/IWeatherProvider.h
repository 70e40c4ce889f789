// A weather provider: a plug-in library's "WeatherProvider" object, or the service library's
// built-in one. The service calls plug-ins built separately through this table, so slot order
// and argument shapes must not change.
//
// The interface declares no destructor of its own: a plug-in's object puts its destructor right
// after slot 14, while the built-in provider puts one more method there and its destructor after
// it. Callers never delete a provider; they release it.
#pragma once

#include <windows.h>

#include "interfaces/IWeatherData.h"

// {5FE088A2-E161-4FD7-9EDE-BC9677BFFD63}
inline constexpr IID IID_IWeatherProvider = {
    0x5FE088A2, 0xE161, 0x4FD7, {0x9E, 0xDE, 0xBC, 0x96, 0x77, 0xBF, 0xFD, 0x63}};

struct IWeatherProvider : public IUnknown {
  virtual INT32 GetCaps() = 0;                                                 // 3
  virtual LPCWSTR GetName() = 0;                                               // 4
  virtual LPCWSTR GetDescription() = 0;                                        // 5
  // Bit n set: the provider accepts city codes of location type n.
  virtual UINT32 GetCodeTypes() = 0;                                           // 6
  virtual INT32 GetParam() = 0;                                                // 7
  // Null when the provider has no icon; the caller destroys a returned icon.
  virtual HICON GetIcon(INT32 cx, INT32 cy) = 0;                               // 8
  virtual HRESULT SetParam(INT32 param) = 0;                                   // 9
  // Kept for the table's shape: answers 0.
  virtual INT32 Reserved1() = 0;                                               // 10
  // Kept for the table's shape: does nothing and answers a pointer (plug-ins return the
  // argument, the built-in provider itself).
  virtual void* Reserved2(void* arg) = 0;                                      // 11
  virtual HRESULT GetWeather(LPCWSTR cityCode, INT32 flag, IWeatherData* data) = 0;  // 12
  // The logo and its mask as DIB sections that the caller takes over.
  virtual HRESULT GetLogo(HBITMAP* logo, HBITMAP* mask) = 0;                   // 13
  virtual LPCWSTR GetHomePage() = 0;                                           // 14
 protected:
  ~IWeatherProvider() = default;
};
