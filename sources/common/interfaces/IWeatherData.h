// The forecast of one request: its id, status, fetch time and the WeatherInfo items. The saved
// form of this object travels between processes and is stored, so slot order is fixed.
#pragma once

#include <windows.h>

#include "interfaces/IWeatherInfo.h"

class CStream;

// {2A4CF642-8703-4248-8D38-20290533F2C9}
inline constexpr IID IID_IWeatherData = {
    0x2A4CF642, 0x8703, 0x4248, {0x8D, 0x38, 0x20, 0x29, 0x05, 0x33, 0xF2, 0xC9}};

struct IWeatherData : public IUnknown {
  virtual INT32 GetRequestId() = 0;                                            // 3
  virtual INT32 GetStatus() = 0;                                               // 4
  virtual void GetTime(SYSTEMTIME* out, INT32* isSet) = 0;                     // 5
  virtual INT32 GetCount() = 0;                                                // 6
  // The item without a new reference; null when the index is out of range.
  virtual IWeatherInfo* GetItem(INT32 index) = 0;                              // 7
  virtual HRESULT SetRequestId(INT32 requestId) = 0;                           // 8
  virtual HRESULT SetStatus(INT32 status) = 0;                                 // 9
  virtual HRESULT SetTime(const SYSTEMTIME* time) = 0;                         // 10
  virtual HRESULT Clear() = 0;                                                 // 11
  virtual HRESULT AddItem(IWeatherInfo* info) = 0;                             // 12
  virtual HRESULT Save(CStream* stream) = 0;                                   // 13
  virtual HRESULT Load(CStream* stream) = 0;                                   // 14
 protected:
  virtual ~IWeatherData() = default;                                           // 15
};
