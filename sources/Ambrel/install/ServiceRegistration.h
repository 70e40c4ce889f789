// The library as the device service "QSW": its registration under HKLM Services, and starting and
// stopping it through the functions the device's service host offers in "coredll.dll".
#pragma once

#include <win/types.h>

namespace qor::ambrel {

inline constexpr LPCWSTR kServicePrefix = u"QSW";
inline constexpr LPCWSTR kServiceKey = u"Services\\QSW";

void RegisterWeatherService();
DWORD_PTR ActivateWeatherService(LPCWSTR prefix);
BOOL DeregisterWeatherService(LPCWSTR prefix);

}  // namespace qor::ambrel
