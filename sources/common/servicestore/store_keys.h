// Where the component keeps its memory in the registry, and the named mutexes that keep other
// processes out while it is read or rewritten.
#pragma once

#include <win/types.h>

// The component's key below HKEY_LOCAL_MACHINE, and its GUID, with which every mutex name of the
// component begins; literals, so that the names below join onto them at compile time.
#define QOR_AMBREL_COMPONENT_KEY u"Software\\Qor Software House\\Shared\\Components\\Ambrel"
#define QOR_AMBREL_MUTEX_PREFIX u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68"

namespace qor::ambrel {

// Below HKEY_LOCAL_MACHINE.
inline constexpr LPCWSTR kComponentKey = QOR_AMBREL_COMPONENT_KEY;
inline constexpr LPCWSTR kClientsKey = QOR_AMBREL_COMPONENT_KEY u"\\Clients";
inline constexpr LPCWSTR kRequestsKey = QOR_AMBREL_COMPONENT_KEY u"\\Requests";
inline constexpr LPCWSTR kRequestClientsKey = QOR_AMBREL_COMPONENT_KEY u"\\RequestClients";
inline constexpr LPCWSTR kForecastsKey = QOR_AMBREL_COMPONENT_KEY u"\\Forecasts";
inline constexpr LPCWSTR kSettingsKey = QOR_AMBREL_COMPONENT_KEY u"\\Settings";
// One subkey per weather source, named by its id in decimal.
inline constexpr LPCWSTR kSourcesKey = QOR_AMBREL_COMPONENT_KEY u"\\Sources";

// Subkey names below the component key.
inline constexpr LPCWSTR kClientsName = u"Clients";
inline constexpr LPCWSTR kRequestsName = u"Requests";
inline constexpr LPCWSTR kRequestClientsName = u"RequestClients";
inline constexpr LPCWSTR kForecastsName = u"Forecasts";

// What each mutex guards follows the GUID. Every process takes the sources mutex while it
// rewrites or rereads the list of sources.
inline constexpr LPCWSTR kClientsMutex = QOR_AMBREL_MUTEX_PREFIX u"Clients";
inline constexpr LPCWSTR kRequestsMutex = QOR_AMBREL_MUTEX_PREFIX u"Requests";
inline constexpr LPCWSTR kWeatherMutex = QOR_AMBREL_MUTEX_PREFIX u"Weather";
inline constexpr LPCWSTR kServiceMutex = QOR_AMBREL_MUTEX_PREFIX u"Service";
inline constexpr LPCWSTR kSourcesMutex = QOR_AMBREL_MUTEX_PREFIX u"Sources";

// Forecasts are stored in registry values of at most this many bytes each.
inline constexpr DWORD kForecastChunkSize = 4096;

}  // namespace qor::ambrel
