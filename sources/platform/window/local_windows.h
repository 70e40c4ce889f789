// Windows and window classes of this process. The shared window table holds what other
// processes may see of a window; this holds what only its own process can use (procedure,
// user data, extra bytes, owning queue).
#pragma once

#include "thread_queue.h"
#include "window_table.h"

#include <win/window.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qor::window {

struct WindowClass {
  std::u16string name;
  WNDPROC proc = nullptr;
  UINT style = 0;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  const WCHAR* menuName = nullptr;
  ATOM atom = 0;
  int windows = 0;
  // Private messages declared to carry pointers (DeclareClassMessages): message, CMK_* kind.
  std::vector<std::pair<UINT, UINT>> messageKinds;
};

struct LocalWindow {
  WindowRecord record;  // the shared part, as last written
  std::shared_ptr<WindowClass> windowClass;
  std::weak_ptr<ThreadQueue> queue;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::vector<unsigned char> extra;
  bool destroying = false;
  // Update region (client coordinates) as its bounding rectangle; empty when valid.
  RECT update{0, 0, 0, 0};
  bool eraseBackground = false;
  bool redraw = true;  // WM_SETREDRAW
  std::map<std::u16string, HANDLE> properties;  // SetProp: names compared exactly, as given
};

// Guards every LocalWindow and WindowClass field and both maps; never held while a window
// procedure runs.
std::mutex& LocalLock();

std::shared_ptr<LocalWindow> FindLocalWindow(HWND hwnd);  // takes the lock
std::shared_ptr<LocalWindow> FindLocalWindowLocked(uint32_t hwnd);
// The window itself, valid only while the lock is held: for the paths that only read a field,
// without the reference count a shared copy costs.
LocalWindow* PeekLocalWindowLocked(uint32_t hwnd);
// The procedure of a window of the calling thread; null for any other window.
WNDPROC ProcOfThisThreadLocked(uint32_t hwnd);
void AddLocalWindow(std::shared_ptr<LocalWindow> window);
void RemoveLocalWindow(uint32_t hwnd);
// Serialises writing and removing this process's window records, so that no record is written
// back after its window was removed, nor an older copy over a newer one.
std::mutex& RecordLock();
// Takes a window out of this process and out of the window table, under RecordLock.
void RetireWindow(uint32_t hwnd);
std::vector<std::shared_ptr<LocalWindow>> LocalDependents(uint32_t parent);

std::shared_ptr<WindowClass> FindClassLocked(std::u16string_view name);

// Calls the procedure of a window of the calling thread; `found` false when there is none.
LRESULT DeliverToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* found);
// The same, with the procedure already looked up.
LRESULT CallWindowOfThisThread(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The platform's own requests between processes (see window_state.h); false for other messages.
bool HandleInternalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The thread ended: its windows are gone without messages.
void ForgetWindowsOfThread(DWORD threadId);

// The desktop window: the root whose children are the device's top-level windows. No process
// owns it; its value is below every handle a window gets.
inline constexpr uint32_t kDesktopWindow = 0x00000010;

// DefWindowProc's handling that other areas of the platform provide (erasing with the class
// brush needs the drawing area); true when a hook handled the message.
bool CallDefaultHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

inline HWND ToHwnd(uint32_t value) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value)); }
inline uint32_t FromHwnd(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hwnd)); }

}  // namespace qor::window
