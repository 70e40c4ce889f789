/*
 * Holds one component library, loaded from a path or through LoadComponentLibrary's registry
 * lookup, and builds objects through its factory exports. For a name load it registers a window
 * message under the component's name and starts the transport window, whose callback routes that
 * message to OnUnloading or OnLoaded. The destructor stops the transport before it frees the
 * library.
 */
#include "component/qor_component.h"

#include "component/component_library.h"

#include <win/kernel.h>
#include <win/modules.h>
#include <win/window.h>

CQorComponent::CQorComponent() : m_hModule(nullptr), m_uComponentMessage(0) {}

CQorComponent::~CQorComponent() {
  // No message may reach a half-destroyed holder: the window goes before the library.
  m_transport.Stop();
  FreeComponentLibrary();
}

HRESULT CQorComponent::OnLoaded() { return S_OK; }

HRESULT CQorComponent::OnUnloading() { return S_OK; }

void CQorComponent::FreeComponentLibrary() {
  if (m_hModule) FreeLibrary(m_hModule);
  // Clearing the handle lets a later Load load a library again.
  m_hModule = nullptr;
}

HRESULT CQorComponent::Load(LPCWSTR name, int mode) {
  // The name and mode are not checked here, so a second Load with a different name keeps the first
  // library.
  if (m_hModule) return S_OK;
  if (name == nullptr || name[0] == 0) return E_FAIL;
  if (mode == COMPONENT_LOAD_BY_PATH) {
    // A path load never starts the transport.
    HMODULE module = LoadLibraryW(name);
    if (!module) return HResultFromLastError();
    m_hModule = module;
    return S_OK;
  }
  HMODULE module = nullptr;
  const HRESULT hr = LoadComponentLibrary(name, &module);
  if (FAILED(hr)) return hr;
  m_hModule = module;
  // COMPONENT_LOAD_NO_TRANSPORT stops here, with the library loaded and no message.
  if (mode == COMPONENT_LOAD_BY_NAME) StartTransport(name);
  return S_OK;
}

void CQorComponent::StartTransport(LPCWSTR name) {
  if (m_transport.GetWindow() || name == nullptr || name[0] == 0) return;
  // The same name gives the same message value in every process, so the component and this holder
  // agree on it; a 0 result makes OnTransportMessage ignore everything.
  m_uComponentMessage = RegisterWindowMessageW(name);
  // The callback is in place before the window exists, so no message can slip past it; it
  // ignores everything but the registered message.
  m_transport.SetMessageCallback(&CQorComponent::TransportMessage, this);
  // Clearing the callback after a failed start leaves no pointer to this holder behind.
  if (!m_transport.Start()) m_transport.SetMessageCallback(nullptr, nullptr);
}

IUnknown* CQorComponent::CreateObject(LPCWSTR name) {
  if (name == nullptr || name[0] == 0 || !m_hModule) return nullptr;
  // Example: "WeatherStorage" looks up the export "CreateWeatherStorage".
  CString exportName = CString(u"Create") + name;
  auto create = reinterpret_cast<IUnknown* (*)()>(GetProcAddressW(m_hModule, exportName));
  return create ? create() : nullptr;
}

void CQorComponent::OnTransportMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (m_uComponentMessage == 0 || message != m_uComponentMessage) return;
  if (wParam == COMPONENT_UNLOADING) {
    OnUnloading();
  } else if (wParam == COMPONENT_LOADED) {
    OnLoaded();
  }
}

void CQorComponent::TransportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
  // The context is the this pointer that StartTransport passed with the callback.
  static_cast<CQorComponent*>(context)->OnTransportMessage(window, message, wParam, lParam);
}
