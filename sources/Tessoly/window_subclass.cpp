/*
 * Attaches behaviour to a window made elsewhere by replacing its procedure. A map keyed by window
 * handle records the first object attached to each window, and the shared procedure looks the
 * object up in it on every message. The destructor puts the previous procedure back and removes
 * the object's entry.
 */
#include "window_subclass.h"

#include "maps/scalar_map.h"

namespace {

// Window handles are 32-bit values on this device.
DWORD KeyOf(HWND window) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)); }

CScalarMap<DWORD, CWindowSubclass*>& SubclassMap() {
  // Reached only through this function, so the map exists before first use.
  static CScalarMap<DWORD, CWindowSubclass*> map(5);
  return map;
}

}  // namespace

CWindowSubclass::~CWindowSubclass() {
  if (!m_window) return;
  if (m_previous) SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
  // Only this object's own entry: a second object attached to the same window never got one.
  CWindowSubclass* entry = nullptr;
  if (SubclassMap().Lookup(KeyOf(m_window), entry) && entry == this) SubclassMap().RemoveKey(KeyOf(m_window));
  m_window = nullptr;
  m_previous = nullptr;
}

void CWindowSubclass::Redraw() {
  InvalidateRect(m_window, nullptr, FALSE);
  UpdateWindow(m_window);
}

BOOL CWindowSubclass::IsEnabled() { return IsWindowEnabled(m_window); }

void CWindowSubclass::Enable(BOOL enable) { EnableWindow(m_window, enable); }

void CWindowSubclass::Attach(HWND window) {
  if (!window || m_window) return;
  m_window = window;
  CWindowSubclass* entry = nullptr;
  // An existing entry is kept, so a second object on the same window is never found by the shared
  // procedure.
  if (!SubclassMap().Lookup(KeyOf(window), entry)) SubclassMap().SetAt(KeyOf(window), this);
  m_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SharedWindowProc)));
}

LRESULT CWindowSubclass::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = m_window;
  const WNDPROC previous = m_previous;
  // The handle and the previous procedure were copied above because deleting the object clears its
  // members.
  if (message == WM_DESTROY) delete this;  // puts the window's own procedure back first
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK CWindowSubclass::SharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindowSubclass* object = nullptr;
  // A window with no entry falls back to the default procedure.
  if (!SubclassMap().Lookup(KeyOf(window), object) || !object) return DefWindowProcW(window, message, wParam, lParam);
  return object->WindowProc(message, wParam, lParam);
}
