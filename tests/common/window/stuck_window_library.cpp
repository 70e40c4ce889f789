// A library for the hidden window's unload test (StuckWindow.dll): its hidden window's message
// callback holds WM_CLOSE until the test lets it go, and the library stops the window when it is
// freed, as a provider plug-in stops its receiver client.
#include "window/hidden_window.h"

#include <win/kernel.h>
#include <win/modules.h>

#include <memory>

#define STUCK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HANDLE g_release = nullptr;
std::unique_ptr<CHiddenWindow> g_window;
int g_closesHeld = 0;  // the library's own data, written after the hold

void HoldClose(HWND, UINT message, WPARAM, LPARAM, void*) {
  if (message != WM_CLOSE) return;
  WaitForSingleObject(g_release, INFINITE);
  ++g_closesHeld;
}

}  // namespace

STUCK_EXPORT BOOL DllMain(HANDLE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) g_window.reset();
  return TRUE;
}

// Makes the window, whose WM_CLOSE waits for `release` to be set; the window, or null.
STUCK_EXPORT HWND StartStuckWindow(HANDLE release) {
  g_release = release;
  g_window = std::make_unique<CHiddenWindow>();
  g_window->SetMessageCallback(HoldClose, nullptr);
  return g_window->Create() ? g_window->GetWindowHandle() : nullptr;
}
