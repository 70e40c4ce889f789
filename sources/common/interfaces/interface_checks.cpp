// Compile-time checks of the interface shapes that other modules rely on.
#include <type_traits>

#include "interfaces/ambrel_exports.h"
#include "interfaces/IMenuModule.h"
#include "interfaces/IMenuObject.h"
#include "interfaces/IWeatherClient.h"
#include "interfaces/IWeatherMenuData.h"

static_assert(sizeof(IID) == 16, "identifiers are compared as 16 raw bytes");

// Every interface is a bare table: no data, so an object's reference count follows the table
// pointer directly.
static_assert(sizeof(IWeatherData) == sizeof(void*));
static_assert(sizeof(IWeatherInfo) == sizeof(void*));
static_assert(sizeof(IWeatherServer) == sizeof(void*));
static_assert(sizeof(IWeatherStorage) == sizeof(void*));
static_assert(sizeof(IWeatherSource) == sizeof(void*));
static_assert(sizeof(IWeatherSourceManager) == sizeof(void*));
static_assert(sizeof(IWeatherProvider) == sizeof(void*));
static_assert(sizeof(IWeatherClient) == sizeof(void*));
static_assert(sizeof(IMenuModule) == sizeof(void*));
static_assert(sizeof(IMenuObject) == sizeof(void*));
static_assert(sizeof(IWeatherMenuData) == sizeof(void*));

// Tables that end in a destructor declare it; the client interface has none, and the provider
// leaves its destructor to the object (the built-in provider has a slot before it).
static_assert(std::has_virtual_destructor_v<IWeatherData>);
static_assert(std::has_virtual_destructor_v<IWeatherInfo>);
static_assert(std::has_virtual_destructor_v<IWeatherServer>);
static_assert(std::has_virtual_destructor_v<IWeatherStorage>);
static_assert(std::has_virtual_destructor_v<IWeatherSource>);
static_assert(std::has_virtual_destructor_v<IWeatherSourceManager>);
static_assert(!std::has_virtual_destructor_v<IWeatherClient>);
static_assert(std::has_virtual_destructor_v<IMenuModule>);
static_assert(std::has_virtual_destructor_v<IMenuObject>);
static_assert(!std::has_virtual_destructor_v<IWeatherMenuData>);
static_assert(!std::has_virtual_destructor_v<IWeatherProvider>);
