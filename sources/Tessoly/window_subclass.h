// Behaviour attached to a window made elsewhere: the window's procedure is replaced by one
// shared procedure that finds the window's object and calls its WindowProc; the object lives
// until the window is destroyed (it deletes itself then) or is deleted first, which puts the
// window's own procedure back. Objects are made with new.
#pragma once

#include <windows.h>

class CWindowSubclass {
 public:
  CWindowSubclass() = default;
  CWindowSubclass(const CWindowSubclass&) = delete;
  CWindowSubclass& operator=(const CWindowSubclass&) = delete;

  virtual ~CWindowSubclass();
  // Repaints the whole window now, without erasing.
  virtual void Redraw();
  virtual BOOL IsEnabled();
  virtual void Enable(BOOL enable);
  // The window's messages; this one hands them to the window's own procedure, and on
  // WM_DESTROY deletes the object first.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Nothing for a null window or when already attached.
  void Attach(HWND window);
  HWND GetWindow() const { return m_window; }

 private:
  static LRESULT CALLBACK SharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window = nullptr;
  WNDPROC m_previous = nullptr;
};
