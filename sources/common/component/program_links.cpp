/*
 * Starts the options program from the program folder, and reads the Today item's window handle
 * recorded in the registry, checking that the window still exists.
 */
#include "component/program_links.h"

#include "config/app_path.h"
#include "registry/vo_registry.h"

#include <win/kernel.h>
#include <win/window.h>

BOOL LaunchOptionsProgram() {
  CString program = GetAppPath() + u"Corvale.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  // Both handles are closed at once, since only whether the process started is reported.
  if (started) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return started;
}

HWND GetTodayWindow() {
  CVORegistry key(HKEY_LOCAL_MACHINE, QOR_SHARED_WEATHER_KEY, FALSE, FALSE);
  if (!key.GetKey()) return nullptr;
  const DWORD value = key.GetDWORD(u"WTodayHWND", 0);
  // The handle is stored as a DWORD and widened to pointer size; IsWindow rejects one whose window
  // has gone since it was recorded.
  HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
  return window && IsWindow(window) ? window : nullptr;
}
