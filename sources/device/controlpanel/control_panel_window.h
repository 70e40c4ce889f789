// The Control Panel's window: its applets' entries as icons with their names in rows across
// the screen below the task bar; a tap, or Enter on the selected entry, opens an entry.
#pragma once

#include "applets.h"

#include <windows.h>

#include "window_object.h"

class CControlPanelWindow {
 public:
  // The window's class, by which other programs (and a second start) find it.
  static constexpr const WCHAR* kWindowClass = u"QorControlPanel";

  CControlPanelWindow() = default;
  ~CControlPanelWindow();
  CControlPanelWindow(const CControlPanelWindow&) = delete;
  CControlPanelWindow& operator=(const CControlPanelWindow&) = delete;

  bool Create(const RECT& area);
  HWND Window() const { return m_window; }
  const CControlPanelApplets& Applets() const { return m_applets; }

 private:
  template <class T>
  friend LRESULT CALLBACK qor::device::ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  RECT CellRect(size_t entry) const;
  int Columns() const;
  int Scaled(int pixels) const;
  // The entry under a point of the client area, or -1.
  int HitTest(POINT point) const;

  CControlPanelApplets m_applets;
  HWND m_window = nullptr;
  HFONT m_font = nullptr;
  int m_selected = 0;
  int m_dpi = 96;
};
