// The library's two entry points: the loader's DllMain and the provider factory.
#include "NdfdFeed.h"
#include "providerframe/plugin_module.h"
#include "providerframe/weather_plugin.h"

#include <new>

#define DRISKEN_EXPORT extern "C" __attribute__((visibility("default")))

DRISKEN_EXPORT BOOL DllMain(HANDLE instance, DWORD reason, LPVOID) {
  return qor::plugin::OnModuleEntry(static_cast<HINSTANCE>(instance), reason);
}

DRISKEN_EXPORT IWeatherProvider* CreateWeatherProvider() { return new (std::nothrow) CWeatherPlugin(NdfdFeed()); }
