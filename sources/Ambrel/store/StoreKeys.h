// Where the service keeps its memory in the registry, and the named mutexes that keep other
// processes out while it is read or rewritten.
#pragma once

#include <win/types.h>

namespace qor::ambrel {

// Below HKEY_LOCAL_MACHINE.
inline constexpr LPCWSTR kComponentKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel";
inline constexpr LPCWSTR kClientsKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Clients";
inline constexpr LPCWSTR kRequestsKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Requests";
inline constexpr LPCWSTR kRequestClientsKey =
    u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\RequestClients";
inline constexpr LPCWSTR kForecastsKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Forecasts";
inline constexpr LPCWSTR kSettingsKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Settings";

// Subkey names below the component key.
inline constexpr LPCWSTR kClientsName = u"Clients";
inline constexpr LPCWSTR kRequestsName = u"Requests";
inline constexpr LPCWSTR kRequestClientsName = u"RequestClients";
inline constexpr LPCWSTR kForecastsName = u"Forecasts";

// The component GUID followed by what each mutex guards.
inline constexpr LPCWSTR kClientsMutex = u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Clients";
inline constexpr LPCWSTR kRequestsMutex = u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Requests";
inline constexpr LPCWSTR kWeatherMutex = u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Weather";
inline constexpr LPCWSTR kServiceMutex = u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Service";

// Forecasts are stored in registry values of at most this many bytes each.
inline constexpr DWORD kForecastChunkSize = 4096;

}  // namespace qor::ambrel
