// The process's table of the latest forecast per request (one per process).
#pragma once

#include <windows.h>

#include "interfaces/IWeatherData.h"

// {84CDD472-9A46-4495-95D1-557D75AF195F}
inline constexpr IID IID_IWeatherStorage = {
    0x84CDD472, 0x9A46, 0x4495, {0x95, 0xD1, 0x55, 0x7D, 0x75, 0xAF, 0x19, 0x5F}};

struct IWeatherStorage : public IUnknown {
  virtual HRESULT PutWeatherData(IWeatherData* data) = 0;                      // 3
  // The stored object without a new reference; null when the id is unknown.
  virtual IWeatherData* GetWeatherData(INT32 requestId) = 0;                   // 4
  virtual HRESULT Clear() = 0;                                                 // 5
 protected:
  virtual ~IWeatherStorage() = default;                                        // 6
};
