// Commands the window manager tests post to the window of their second process.
#pragma once

#include <win/window.h>

namespace qor::test::wm {

constexpr UINT kCapture = WM_APP + 1;     // SetCapture on its window; says "captured"
constexpr UINT kHide = WM_APP + 2;        // ShowWindow(SW_HIDE); says "hidden"
constexpr UINT kFullScreen = WM_APP + 3;  // SHFullScreen(wParam); says "fullscreen <result>"
constexpr UINT kBusy = WM_APP + 4;        // wParam: busy cursor on or off; says "cursor"
constexpr UINT kForward = WM_APP + 5;     // SetForegroundWindow on its window; says "forward"

}  // namespace qor::test::wm
