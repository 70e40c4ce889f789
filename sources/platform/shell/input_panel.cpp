// The input panel: raised and lowered for the device, remembered per window across activations,
// and followed by the windows sized to the work area.
#include "sized_windows.h"

#include <win/screen_link.h>
#include <win/shell.h>
#include <win/window_rects.h>
#include <win/controls.h>
#include <win/device_paths.h>
#include <win/window_creation.h>

#include <string_view>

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

bool ClassIs(HWND window, std::u16string_view name) {
  char16_t buffer[32] = {};
  const int length = GetClassNameW(window, buffer, 32);
  return length == static_cast<int>(name.size()) && qor::device::EqualsIgnoreCase(std::u16string_view(buffer, length), name);
}

// The dialog (or page) holding a "SIPPREF" control among the window's parents, null when none.
HWND DialogWithSipPreference(HWND window) {
  HWND at = window;
  for (int depth = 0; at && (GetWindowLongW(at, GWL_STYLE) & WS_CHILD) && depth < 16; ++depth) {
    at = GetParent(at);
    for (HWND child = at ? GetWindow(at, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
      if (ClassIs(child, u"SIPPREF")) return at;
  }
  return nullptr;
}

// In a dialog with a "SIPPREF" control the input panel follows the focus: up while an edit field
// that takes typing has it, down when anything else gets it.
void FollowFocus(HWND, HWND gained) {
  if (!gained) return;
  const HWND dialog = DialogWithSipPreference(gained);
  if (!dialog) return;
  const LONG style = GetWindowLongW(gained, GWL_STYLE);
  const bool typing = ClassIs(gained, u"Edit") && !(style & ES_READONLY) && !(style & WS_DISABLED);
  SHSipPreference(dialog, typing ? SIP_UP : SIP_DOWN);
}

struct RegisterFocusObserver {
  RegisterFocusObserver() { qor::window::AddFocusObserver(&FollowFocus); }
} registerFocusObserver;

}  // namespace

BOOL SHSipPreference(HWND window, SIPSTATE state) {
  if (state != SIP_UP && state != SIP_DOWN && state != SIP_FORCEDOWN) return state == SIP_UNCHANGED || state == SIP_INPUTDIALOG;
  bool up = state == SIP_UP;
  // Who raised it: the top-level window of the asker, so that the panel goes down with it.
  HWND owner = up && window && IsWindow(window) ? window : nullptr;
  for (int depth = 0; owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) && depth < 16; ++depth) owner = GetParent(owner);
  qor::screen_link::SetInputPanelOwner(owner);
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
