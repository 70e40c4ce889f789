// The library's two entry points: the loader's DllMain and the provider factory.
#include "NdfdFeed.h"
#include "plugin/PluginModule.h"
#include "plugin/WeatherPlugin.h"

#include <new>

#define DRISKEN_EXPORT extern "C" __attribute__((visibility("default")))

DRISKEN_EXPORT BOOL DllMain(HANDLE instance, DWORD reason, LPVOID) {
  return qor::plugin::OnModuleEntry(static_cast<HINSTANCE>(instance), reason);
}

DRISKEN_EXPORT IWeatherProvider* CreateWeatherProvider() { return new (std::nothrow) CWeatherPlugin(NdfdFeed()); }
