// The Create exports. Nothing may be thrown across the library boundary, so every failure of a
// constructor (exhausted memory above all) becomes a null result.
#include "objects/Exports.h"
#include "objects/LibrarySingleton.h"
#include "objects/ObjectFactories.h"

namespace {

template <class I>
I* CreateGuarded(I* (*make)()) noexcept {
  try {
    return make();
  } catch (...) {
    return nullptr;
  }
}

qor::ambrel::CLibrarySingleton<IWeatherStorage> g_storage(&qor::ambrel::NewWeatherStorage);
qor::ambrel::CLibrarySingleton<IWeatherSourceManager> g_sourceManager(
    &qor::ambrel::NewWeatherSourceManager);

template <class I>
I* GetGuarded(qor::ambrel::CLibrarySingleton<I>& singleton) noexcept {
  try {
    return singleton.Get();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

IWeatherData* CreateWeatherData() { return CreateGuarded(&qor::ambrel::NewWeatherData); }

IWeatherInfo* CreateWeatherInfo() { return CreateGuarded(&qor::ambrel::NewWeatherInfo); }

IWeatherServer* CreateWeatherServer() { return CreateGuarded(&qor::ambrel::NewWeatherServer); }

IWeatherSource* CreateWeatherSource() { return CreateGuarded(&qor::ambrel::NewWeatherSource); }

IWeatherProvider* CreateWeatherProvider() {
  return CreateGuarded(&qor::ambrel::NewWeatherProvider);
}

IWeatherStorage* CreateWeatherStorage() { return GetGuarded(g_storage); }

IWeatherSourceManager* CreateWeatherSourceManager() { return GetGuarded(g_sourceManager); }
