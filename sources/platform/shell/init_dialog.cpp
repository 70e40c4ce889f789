// SHInitDialog: the device's dialogs fill the screen below the task bar and show Done there.
#include "sized_windows.h"

#include <win/controls.h>
#include <win/screen_link.h>
#include <win/shell.h>
#include <win/system_info.h>
#include <win/window_rects.h>

namespace qor::shell {
namespace {

// The property's value is 1 for a dialog sized to the work area and 2 for the whole screen; a
// window without it reads as 0, unsized.
const WCHAR kSizedProperty[] = u"QorShellSized";

}  // namespace

RECT AreaFor(bool wholeScreen) {
  RECT area{0, 0, 0, 0};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Whole screen keeps the work area's top and sides but extends the bottom to the screen's full
  // height.
  if (wholeScreen) area.bottom = qor::device_settings::Current().screenHeight;
  return area;
}

void MarkSized(HWND window, bool wholeScreen) {
  SetPropW(window, kSizedProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(wholeScreen ? 2 : 1)));
}

bool IsSized(HWND window, bool* wholeScreen) {
  // A missing property reads as 0, which gives false and leaves wholeScreen false.
  auto mark = reinterpret_cast<ULONG_PTR>(GetPropW(window, kSizedProperty));
  if (wholeScreen) *wholeScreen = mark == 2;
  return mark != 0;
}

}  // namespace qor::shell

BOOL SHInitDialog(PSHINITDLGINFO info) {
  // dwFlags counts only when dwMask marks it; without that the call does nothing.
  if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg)) return FALSE;
  HWND dialog = info->hDlg;
  DWORD flags = info->dwFlags;
  if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) {
    bool wholeScreen = (flags & SHIDIF_SIZEDLGFULLSCREEN) != 0;
    RECT area = qor::shell::AreaFor(wholeScreen);
    MoveWindow(dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    // The mark lets SHHandleWMSettingChange move the dialog again when the work area changes.
    qor::shell::MarkSized(dialog, wholeScreen);
  }
  // Cancel wins when both button flags are set.
  if (flags & SHIDIF_CANCELBUTTON) SHDoneButton(dialog, SHDB_SHOWCANCEL);
  else if (flags & SHIDIF_DONEBUTTON) SHDoneButton(dialog, SHDB_SHOW);
  if (flags & SHIDIF_SIPDOWN) SHSipPreference(dialog, SIP_FORCEDOWN);
  if (flags & SHIDIF_EMPTYMENU) {
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = dialog;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    SHCreateMenuBar(&bar);
  }
  return TRUE;
}
