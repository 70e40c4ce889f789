// The shell container's small painted object: a library hands it out through
// GetSmartPluginInterface, and the shell has it paint its current condition as an icon (on a
// tab, for instance) into a 16-bit DIB. Slot order is fixed: the shell calls it by slot.
#pragma once

#include <windows.h>

// {0A354D74-C669-41AF-BF16-8C27F3463A20}
inline constexpr IID IID_ISmartPlugin = {0x0A354D74, 0xC669, 0x41AF, {0xBF, 0x16, 0x8C, 0x27, 0xF3, 0x46, 0x3A, 0x20}};

struct ISmartPlugin : public IUnknown {
  // The window to invalidate when the picture changes and the icon's size (43 stands for 32); 1.
  virtual INT32 Init(HWND window, INT32 width, INT32 height) = 0;                // 3
  // Paints into the DIB section selected in dc, centred in the rectangle; non-zero when drawn.
  virtual INT32 Paint(HDC dc, HBITMAP destination, const RECT* rect) = 0;         // 4
  // Looks at the current condition again and invalidates the window when it changed.
  virtual INT32 Update() = 0;                                                     // 5
  virtual INT32 Resize(INT32 width, INT32 height) = 0;                            // 6

 protected:
  virtual ~ISmartPlugin() = default;                                              // 7
};

// Exports of a library that serves the shell container.
typedef HRESULT (*PFN_GET_SMART_PLUGIN)(void* unused, ISmartPlugin** plugin);
typedef HICON (*PFN_GET_TAB_ICON)();
