// The holder of one shared component library: loads it (by the component's registry name or by
// path), creates its objects through its "Create" + name exports, and, for a component loaded
// by name, runs a transport window that receives the component's registered message so that
// the library can be dropped (wParam 0) and loaded again (wParam 1) while the program runs.
//
// The message arrives on the transport's thread, so OnLoaded and OnUnloading run there; the
// owner must not use the component's objects while a reload runs.
#pragma once

#include "component/transport.h"

#include <win/com.h>

#include <win/types.h>

// How Load finds the library.
enum : int {
  COMPONENT_LOAD_BY_NAME = 0,       // registry name, with the transport and its message
  COMPONENT_LOAD_BY_PATH = 1,       // the name is the library's path
  COMPONENT_LOAD_NO_TRANSPORT = 2,  // registry name, no transport
};

// Values of wParam of the component's registered message.
enum : WPARAM { COMPONENT_UNLOADING = 0, COMPONENT_LOADED = 1 };

class CQorComponent {
 public:
  CQorComponent();
  virtual ~CQorComponent();
  CQorComponent(const CQorComponent&) = delete;
  CQorComponent& operator=(const CQorComponent&) = delete;

  // The base does nothing.
  virtual HRESULT OnLoaded();
  virtual HRESULT OnUnloading();

  // 0 at once when a library is loaded already; E_FAIL for a null or empty name.
  HRESULT Load(LPCWSTR name, int mode);
  // The component's registered message and the transport window it reaches, for a component
  // loaded by name: Load does this; a holder that loaded its library alone starts it here.
  // Nothing when the window runs already.
  void StartTransport(LPCWSTR name);
  // The object made by the export "Create" + name, with the count its factory gives it; null
  // for an empty name, without a library or without such an export.
  IUnknown* CreateObject(LPCWSTR name);
  template <class I>
  I* CreateObjectAs(LPCWSTR name) {
    return static_cast<I*>(CreateObject(name));
  }

  // The registered message: wParam 0 calls OnUnloading, 1 OnLoaded; anything else is ignored.
  void OnTransportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HMODULE GetModule() const { return m_hModule; }
  UINT GetComponentMessage() const { return m_uComponentMessage; }
  CTransport& GetTransport() { return m_transport; }

 protected:
  // Frees the library (nothing else).
  void FreeComponentLibrary();

  HMODULE m_hModule;
  CTransport m_transport;
  UINT m_uComponentMessage;

 private:
  static void TransportMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* context);
};
