// A second process for the window tests that shows the platform's own controls: a menu bar, a
// list view, a tree view and a tab control under one window. Prints "ready <bar> <list> <tree>
// <tab>" (their handles) and answers messages until it is killed.
#include <win/controls.h>
#include <win/list_view.h>
#include <win/tab_control.h>
#include <win/tree_view.h>
#include <win/window.h>

#include <sys/prctl.h>
#include <signal.h>

#include <cstdio>

int main() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
  InitCommonControls();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ControlsChildFrame";
  if (!RegisterClassW(&wc)) return 3;
  HWND frame = CreateWindowExW(0, u"ControlsChildFrame", u"controls", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
  if (!frame) return 4;
  HWND made[4] = {};
  const char16_t* classes[4] = {WC_MENUBAR, WC_LISTVIEW, WC_TREEVIEW, WC_TABCONTROL};
  for (int i = 0; i < 4; ++i) {
    made[i] = CreateWindowExW(0, classes[i], u"", WS_CHILD | WS_VISIBLE, 0, 40 * i, 200, 40, frame, nullptr, nullptr,
                              nullptr);
    if (!made[i]) return 5 + i;
  }
  std::printf("ready %u %u %u %u\n", HandleToULong(made[0]), HandleToULong(made[1]), HandleToULong(made[2]),
              HandleToULong(made[3]));
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
