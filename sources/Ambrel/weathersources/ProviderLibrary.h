// A source's provider library, loaded by path for as long as one of its WeatherProvider objects
// is used.
#pragma once

#include "component/qor_component.h"
#include "interfaces/IWeatherProvider.h"

namespace qor::ambrel {

class CProviderLibrary {
 public:
  // Loads the library and creates its provider (with one reference held here); either may fail.
  explicit CProviderLibrary(LPCWSTR path);
  // Releases the provider before the library goes.
  ~CProviderLibrary();
  CProviderLibrary(const CProviderLibrary&) = delete;
  CProviderLibrary& operator=(const CProviderLibrary&) = delete;

  // Null when the library could not be loaded or has no provider.
  IWeatherProvider* Provider() const { return m_provider; }

 private:
  CQorComponent m_library;
  IWeatherProvider* m_provider = nullptr;
};

}  // namespace qor::ambrel
