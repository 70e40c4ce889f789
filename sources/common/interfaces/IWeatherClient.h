// Implemented by a client of the weather service and handed to IWeatherServer::Attach; the
// service's forecasts and notices arrive here on the server proxy's window thread.
#pragma once

#include <windows.h>

#include "interfaces/IWeatherData.h"

// {82966B5C-77C6-416A-B700-648DE728B198}
inline constexpr IID IID_IWeatherClient = {
    0x82966B5C, 0x77C6, 0x416A, {0xB7, 0x00, 0x64, 0x8D, 0xE7, 0x28, 0xB1, 0x98}};

// Notices of OnNotice.
enum : INT32 { WEATHER_NOTICE_RUN_STARTED = 0, WEATHER_NOTICE_RUN_FINISHED = 1 };

// No destructor slot: the interface ends with OnNotice, and the implementing class adds its
// own destructor after it.
struct IWeatherClient : public IUnknown {
  // The data is only lent for the call; a client that keeps it takes its own reference.
  virtual HRESULT OnWeatherData(IWeatherData* data) = 0;                       // 3
  virtual HRESULT OnNotice(INT32 notice) = 0;                                  // 4
};
