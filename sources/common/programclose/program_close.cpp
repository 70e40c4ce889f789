/*
 * Closes another program through one of its windows, escalating from messages to process
 * termination, and stops the receiver program while holding its named mutex.
 */
#include "programclose/program_close.h"

#include <windows.h>

#include "receiver/receiver_names.h"

namespace qor::ambrel {

namespace {

bool WaitForWindowGone(HWND window) {
  for (int wait = 0; wait < kCloseWaits && IsWindow(window); ++wait) Sleep(kCloseWaitMs);
  return !IsWindow(window);
}

}  // namespace

BOOL CloseProgramByWindow(HWND window, BOOL polite) {
  if (window == nullptr || !IsWindow(window)) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  // The caller's own process is never terminated here.
  if (processId == GetCurrentProcessId()) return FALSE;
  if (polite) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForWindowGone(window)) return TRUE;
    PostMessageW(window, WM_QUIT, 0, 0);
    if (WaitForWindowGone(window)) return TRUE;
  }
  // Reached when polite is FALSE or both messages leave the window in place; an OpenProcess
  // failure skips termination.
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
  if (process != nullptr) {
    TerminateProcess(process, static_cast<UINT>(-1));
    CloseHandle(process);
  }
  return IsWindow(window) ? FALSE : TRUE;
}

void StopReceiver() {
  // Opens the receiver's named mutex, or creates it when none exists, then waits for it without
  // limit.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, RECEIVER_MUTEX_NAME);
  if (mutex == nullptr) return;
  WaitForSingleObject(mutex, INFINITE);
  CloseProgramByWindow(FindWindowW(RECEIVER_WINDOW_CLASS, nullptr), TRUE);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace qor::ambrel
