#include "component/ambrel.h"

CAmbrel::CAmbrel() : m_pServer(nullptr), m_bAttached(FALSE) { Load(AMBREL_COMPONENT_NAME, COMPONENT_LOAD_BY_NAME); }

CAmbrel::~CAmbrel() {
  // The window goes first, so that no reload runs on its thread while the holder is taken apart.
  m_transport.Stop();
  Unload();
}

HRESULT CAmbrel::OnComponentReady() { return S_OK; }

HRESULT CAmbrel::Reload() {
  const HRESULT hr = Load(AMBREL_COMPONENT_NAME, COMPONENT_LOAD_BY_NAME);
  if (FAILED(hr)) return hr;
  return OnComponentReady();
}

HRESULT CAmbrel::Unload() {
  if (m_bAttached && m_pServer) m_pServer->Detach();
  m_bAttached = FALSE;
  if (m_pServer) {
    IWeatherServer* server = m_pServer;
    m_pServer = nullptr;
    server->Release();
  }
  FreeComponentLibrary();
  return S_OK;
}

IWeatherServer* CAmbrel::GetWeatherServer() {
  if (!m_pServer) {
    IWeatherServer* server = CreateObjectAs<IWeatherServer>(u"WeatherServer");
    if (server) {
      server->AddRef();
      m_pServer = server;
    }
  }
  return m_pServer;
}
