// The input panel: raised and lowered for the device, remembered per window across activations,
// and followed by the windows sized to the work area.
#include "sized_windows.h"

#include <win/screen_link.h>
#include <win/shell.h>
#include <win/window_rects.h>

#include <vector>

namespace {

// The device's structure is 12 bytes (32-bit handle).
bool KnownSize(const SHACTIVATEINFO* info) { return info && (info->cbSize == 12 || info->cbSize == sizeof(SHACTIVATEINFO)); }

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// WM_SETTINGCHANGE with the code "the settings were reset" asks for the same as the panel's own.
constexpr WPARAM kSettingsReset = SETTINGCHANGE_RESET;

}  // namespace

BOOL SHSipPreference(HWND, SIPSTATE state) {
  if (state != SIP_UP && state != SIP_DOWN && state != SIP_FORCEDOWN) return state == SIP_UNCHANGED || state == SIP_INPUTDIALOG;
  bool up = state == SIP_UP;
  if (qor::screen_link::SetInputPanelUp(up) == up) return TRUE;
  // Posted, not sent: a window of a stalled program must not hold up the one that asked.
  std::vector<HWND> windows;
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) PostMessageW(window, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  return TRUE;
}

BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM, SHACTIVATEINFO* info, DWORD) {
  if (!KnownSize(info)) return FALSE;
  if (LOWORD(wParam) != WA_INACTIVE) {
    info->fActive = 1;
    SHSipPreference(window, info->fSipUp ? SIP_UP : SIP_DOWN);
  } else {
    info->fActive = 0;
    info->fSipUp = qor::screen_link::InputPanelUp() ? 1 : 0;
  }
  return TRUE;
}

BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM, SHACTIVATEINFO* info) {
  if (!KnownSize(info)) return FALSE;
  if (wParam != SPI_SETSIPINFO && wParam != kSettingsReset) return TRUE;
  if (info->fActive) info->fSipUp = qor::screen_link::InputPanelUp() ? 1 : 0;
  bool wholeScreen = false;
  if (qor::shell::IsSized(window, &wholeScreen)) {
    RECT area = qor::shell::AreaFor(wholeScreen);
    MoveWindow(window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  }
  return TRUE;
}
