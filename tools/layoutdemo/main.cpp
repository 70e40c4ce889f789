// layoutdemo: opens the sample dialog of every plugin kind in the host window on the running
// device's screen, so that a person can drive the layout engine with keys and the pen. The
// launcher in the soft-key bar and the buttons of the inner form switch the screen with a
// transition. Usage: layoutdemo (with QOR_DEVICE_ROOT naming a device whose screen runs).
#include "dialog_manager.h"
#include "lock_screen_window.h"
#include "sample_dialog.h"

#include "config/app_path.h"

#include <win/device_paths.h>

#include <cstdio>

int main() {
  const char16_t programFolder[] = u"\\Program Files\\Layout Demo\\";
  GetAppPath(programFolder);
  layoutdemo::WriteSampleFiles(qor::device::HostPath(programFolder));
  layoutdemo::InstallEngine();

  XmlLayouts::CDialogManager* manager = nullptr;
  if (XmlLayouts::CreateDialogManager(&manager) != S_OK) return 1;
  CComPtr<layoutdemo::CDemoDialog> dialog(new layoutdemo::CDemoDialog);
  int exitCode = 0;
  {
    XmlLayouts::CWindowGuard<XmlLayouts::CLockScreenWindow> window;
    window.SetDialogManager(manager, dialog.Get());
    if (!window.Create(u"Layout demo")) {
      std::fprintf(stderr, "layoutdemo: the window could not be made (%u)\n", static_cast<unsigned>(GetLastError()));
      return 1;
    }
    const HWND hwnd = window.GetHwnd();
    // commands switch between the dialog and itself with the scroll, emerge and rotate effects
    dialog->onCommand = [&](int command) {
      PostMessageW(hwnd, XmlLayouts::WM_HOST_TRANSITION_CAPTURE, 0, 0);
      PostMessageW(hwnd, XmlLayouts::WM_HOST_TRANSITION_START, command == 1004 ? 3 : command == 1003 ? 2 : 0, 0);
    };
    manager->OpenDialog(u"Demo", DIALOG_PUSH_CLEAR, dialog.Get());
    std::printf("layoutdemo: window 0x%x shows the sample dialog\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    exitCode = static_cast<int>(message.wParam);
    dialog->onCommand = nullptr;
  }
  manager->Release();
  layoutdemo::RemoveEngine();
  return exitCode;
}
