// The device's list of weather sources, kept in the registry (one manager per process).
#pragma once

#include <windows.h>

#include "interfaces/IWeatherSource.h"

// {9F163547-71B3-4593-A3D2-C13C8B29A585}
inline constexpr IID IID_IWeatherSourceManager = {
    0x9F163547, 0x71B3, 0x4593, {0xA3, 0xD2, 0xC1, 0x3C, 0x8B, 0x29, 0xA5, 0x85}};

// Results of CheckNewSource.
enum : INT32 { WEATHER_SOURCE_OK = 0, WEATHER_SOURCE_NAME_CLASH = 1, WEATHER_SOURCE_FILE_CLASH = 2 };

// Sources handed out carry no new reference.
struct IWeatherSourceManager : public IUnknown {
  virtual INT32 GetCount() = 0;                                                // 3
  virtual HRESULT AddSource(IWeatherSource* source) = 0;                       // 4
  virtual HRESULT DeleteSource(INT32 index) = 0;                               // 5
  virtual HRESULT DeleteSourceById(INT32 id) = 0;                              // 6
  virtual IWeatherSource* GetSource(INT32 index) = 0;                          // 7
  virtual IWeatherSource* GetSourceById(INT32 id) = 0;                         // 8
  virtual HRESULT SetDefaultSourceId(INT32 id) = 0;                            // 9
  virtual INT32 GetDefaultSourceId() = 0;                                      // 10
  virtual IWeatherSource* GetDefaultSource() = 0;                              // 11
  // Index of the source with this id, or -1.
  virtual INT32 FindSource(INT32 id) = 0;                                      // 12
  virtual HRESULT Reload() = 0;                                                // 13
  virtual INT32 CheckNewSource(LPCWSTR name, LPCWSTR file, INT32 codeType) = 0;  // 14
 protected:
  virtual ~IWeatherSourceManager() = default;                                  // 15
};
