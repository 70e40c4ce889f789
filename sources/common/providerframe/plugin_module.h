// What a provider plug-in module holds while it is loaded: its instance handle, its own receiver
// client and its load of the service library (the one whose WeatherInfo objects it makes). Both
// are made on first use and let go when the module is unloaded, so an unloaded plug-in leaves no
// thread and no library behind.
#pragma once

#include "interfaces/IWeatherInfo.h"
#include "receiver/receiver_client.h"

#include <windows.h>

namespace qor::plugin {

// The library entry point's work; each plug-in's DllMain calls it.
BOOL OnModuleEntry(HINSTANCE instance, DWORD reason);
HINSTANCE ModuleInstance();

// The module's receiver client; null when it cannot be made.
CReceiverClient* ModuleReceiverClient();
// A new WeatherInfo of the service library ("Ambrel", loaded by its registry name on first use),
// with a reference count of 0; null without the library.
IWeatherInfo* NewServiceWeatherInfo();

// Ends the receiver client and frees the service library (done on unload).
void ReleaseModuleState();

}  // namespace qor::plugin
