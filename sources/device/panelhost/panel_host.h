// The device's panel host: one full-screen window below the task bar that holds one panel made
// by a panel library, tells it when it shows, hides and when the screen changes, opens its
// settings dialog on request, and destroys it before the library is unloaded.
#pragma once

#include "panel_protocol.h"

#include <win/cstring.h>
#include <win/types.h>

#include "window_object.h"

class CPanelHost {
 public:
  // The host window's class, by which other programs find it.
  static constexpr const WCHAR* kWindowClass = u"QorPanelHost";

  CPanelHost() = default;
  ~CPanelHost();
  CPanelHost(const CPanelHost&) = delete;
  CPanelHost& operator=(const CPanelHost&) = delete;

  // Loads the library, makes the host window over `area` and asks the library for its panel.
  // False when the library or its creation export is missing or the window cannot be made; a
  // panel library that declines (no panel window) leaves the host window empty.
  bool Open(LPCWSTR libraryPath, LPCWSTR panelName, const RECT& area);
  // Runs the library's settings dialog over the host window; its result, -1 without one.
  INT_PTR ShowSettings();
  // Tells the panel and destroys it through the library, then the host window.
  void Close();

  HWND Window() const { return m_window; }
  HWND Panel() const { return m_panel; }
  DWORD PanelInfo() const { return m_info; }
  HRESULT QueryAnswer() const { return m_queryAnswer; }

 private:
  template <class T>
  friend LRESULT CALLBACK qor::device::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Notify(UINT message);
  void Paint();

  HMODULE m_library = nullptr;
  qor::panels::CreatePanelWindowProc m_create = nullptr;
  qor::panels::PanelSettingsDlgProc m_settings = nullptr;
  qor::panels::DestroyPanelWindowProc m_destroy = nullptr;
  qor::panels::PANEL_HOST_RECORD m_record{};
  CString m_name;
  HWND m_window = nullptr;
  HWND m_panel = nullptr;
  DWORD m_info = 0;
  HRESULT m_queryAnswer = 0;
  bool m_closing = false;
};
