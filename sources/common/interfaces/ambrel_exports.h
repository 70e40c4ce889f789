// Shapes of the functions that the weather service library exports by name. Clients never link
// against the library: they load it and look these names up, so only the pointer types are
// given here. Every object factory is "Create" followed by the object name and takes no
// arguments; the object comes back with a reference count of 0 and the caller takes the first
// reference (WeatherStorage and WeatherSourceManager are the process's singletons and the
// pointer returned carries no reference at all).
#pragma once

#include <windows.h>

#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherInfo.h"
#include "interfaces/IWeatherProvider.h"
#include "interfaces/IWeatherServer.h"
#include "interfaces/IWeatherSource.h"
#include "interfaces/IWeatherSourceManager.h"
#include "interfaces/IWeatherStorage.h"

// Any "Create<Name>" export, looked up by a name known only at run time.
typedef IUnknown* (*PFN_CREATE_OBJECT)();

typedef IWeatherData* (*PFN_CREATE_WEATHER_DATA)();
typedef IWeatherInfo* (*PFN_CREATE_WEATHER_INFO)();
typedef IWeatherServer* (*PFN_CREATE_WEATHER_SERVER)();
typedef IWeatherSource* (*PFN_CREATE_WEATHER_SOURCE)();
typedef IWeatherStorage* (*PFN_CREATE_WEATHER_STORAGE)();
typedef IWeatherSourceManager* (*PFN_CREATE_WEATHER_SOURCE_MANAGER)();
typedef IWeatherProvider* (*PFN_CREATE_WEATHER_PROVIDER)();

typedef INT32 (*PFN_GET_COMPONENT_VERSION)();
// A constant of the library; the caller does not free it.
typedef LPCWSTR (*PFN_GET_COMPONENT_NAME)();
// folder: where the freshly copied files are, without a trailing backslash.
typedef HRESULT (*PFN_INSTALL_COMPONENT)(LPCWSTR folder);
typedef INT32 (*PFN_UNINSTALL_COMPONENT)(INT32 keepSources);
typedef INT32 (*PFN_DELETE_COMPONENT_FILES)();

// Device-service entries "<Prefix>_Init" ... "<Prefix>_IOControl" as the service host calls
// them. Contexts are pointer-sized so that a service may hand back an object pointer.
typedef DWORD_PTR (*PFN_SERVICE_INIT)(DWORD_PTR context);
typedef BOOL (*PFN_SERVICE_DEINIT)(DWORD_PTR deviceContext);
typedef DWORD_PTR (*PFN_SERVICE_OPEN)(DWORD_PTR deviceContext, DWORD access, DWORD shareMode);
typedef BOOL (*PFN_SERVICE_CLOSE)(DWORD_PTR openContext);
typedef DWORD (*PFN_SERVICE_READ)(DWORD_PTR openContext, LPVOID buffer, DWORD count);
typedef DWORD (*PFN_SERVICE_WRITE)(DWORD_PTR openContext, LPCVOID buffer, DWORD count);
typedef DWORD (*PFN_SERVICE_SEEK)(DWORD_PTR openContext, LONG amount, WORD moveMethod);
typedef BOOL (*PFN_SERVICE_IOCONTROL)(DWORD_PTR openContext, DWORD code, PBYTE in, DWORD inSize,
                                      PBYTE out, DWORD outSize, PDWORD actualOut);
