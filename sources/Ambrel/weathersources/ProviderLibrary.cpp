/*
 * Loads a provider library by path and holds one reference to its WeatherProvider object for the
 * wrapper's lifetime.
 */
#include "weathersources/ProviderLibrary.h"

namespace qor::ambrel {

CProviderLibrary::CProviderLibrary(LPCWSTR path) {
  if (FAILED(m_library.Load(path, COMPONENT_LOAD_BY_PATH))) return;
  m_provider = m_library.CreateObjectAs<IWeatherProvider>(u"WeatherProvider");
  if (m_provider) m_provider->AddRef();
}

CProviderLibrary::~CProviderLibrary() {
  if (m_provider) m_provider->Release();
}

}  // namespace qor::ambrel
