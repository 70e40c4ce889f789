/*
 * Loads the lookup library at most once and registers or unregisters the host window through its
 * two entry points. RegisterAtActivation clears the refusal flag that RegisterAtPaint sets, so a
 * paint retries only once per activation.
 */
#include "dial_lookup_hook.h"

namespace XmlLayouts {

CDialLookupHook::~CDialLookupHook() {
  Unregister();
  if (m_library) FreeLibrary(m_library);
}

void CDialLookupHook::Load() {
  if (m_loadTried) return;
  // Set before the attempt, so a failed load is not tried again.
  m_loadTried = true;
  m_library = LoadLibraryW(u"DialLookupPlugin.dll");
  if (!m_library) return;
  m_register = reinterpret_cast<KeyMessageProc>(GetProcAddressW(m_library, u"DialLookUpRegKeyMsg"));
  m_unregister = reinterpret_cast<KeyMessageProc>(GetProcAddressW(m_library, u"DialLookUpUnRegKeyMsg"));
  // Without both entry points the library is released and IsLoaded stays false.
  if (!m_register || !m_unregister) {
    FreeLibrary(m_library);
    m_library = nullptr;
    m_register = m_unregister = nullptr;
  }
}

bool CDialLookupHook::Register(HWND window) {
  if (!IsLoaded() || !window) return false;
  if (IsRegistered()) return true;
  if (!m_register(window, WM_KEYUP, kLookupKey, WM_KEYDOWN)) return false;
  m_registered = window;
  return true;
}

bool CDialLookupHook::RegisterAtActivation(HWND window) {
  m_refused = false;
  return Register(window);
}

bool CDialLookupHook::RegisterAtPaint(HWND window) {
  if (IsRegistered() || m_refused) return false;
  if (Register(window)) return true;
  m_refused = true;
  return false;
}

void CDialLookupHook::Unregister() {
  if (!IsLoaded() || !m_registered) return;
  m_unregister(m_registered, WM_KEYUP, kLookupKey, WM_KEYDOWN);
  m_registered = nullptr;
}

}  // namespace XmlLayouts
