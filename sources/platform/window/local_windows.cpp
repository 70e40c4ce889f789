/*
 * Keeps this process's windows in one map from handle value to LocalWindow, guarded by LocalLock,
 * and calls a window's procedure only on the thread that owns the window. Lookups return either a
 * shared copy or, while the lock is held, a raw pointer. Procedures are looked up under the lock
 * and called after it is released, so a procedure may itself find, add or remove windows.
 */
#include "local_windows.h"

#include "window_lookup.h"

#include <win/device_paths.h>

#include <map>
#include <unordered_map>

namespace qor::window {
namespace {

std::unordered_map<uint32_t, std::shared_ptr<LocalWindow>>& Windows() {
  // Allocated once and never destroyed, so the map stays usable for threads still running while
  // static destructors run.
  static auto* windows = new std::unordered_map<uint32_t, std::shared_ptr<LocalWindow>>;
  return *windows;
}

}  // namespace

std::mutex& LocalLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::shared_ptr<LocalWindow> FindLocalWindowLocked(uint32_t hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second;
}

LocalWindow* PeekLocalWindowLocked(uint32_t hwnd) {
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.get();
}

// Null both for an unknown handle and for a window of another thread, which DeliverToWindow
// reports as not found.
WNDPROC ProcOfThisThreadLocked(uint32_t hwnd) {
  const LocalWindow* window = PeekLocalWindowLocked(hwnd);
  return window && window->record.tid == CurrentThreadId() ? window->proc : nullptr;
}

std::shared_ptr<LocalWindow> FindLocalWindow(HWND hwnd) {
  std::lock_guard<std::mutex> guard(LocalLock());
  return FindLocalWindowLocked(FromHwnd(hwnd));
}

void AddLocalWindow(std::shared_ptr<LocalWindow> window) {
  std::lock_guard<std::mutex> guard(LocalLock());
  Windows()[window->record.hwnd] = std::move(window);
}

void RemoveLocalWindow(uint32_t hwnd) {
  std::lock_guard<std::mutex> guard(LocalLock());
  auto it = Windows().find(hwnd);
  if (it == Windows().end()) return;
  // The class counts its live windows; the count drops here, under the same lock that guards it.
  if (it->second->windowClass) --it->second->windowClass->windows;
  Windows().erase(it);
}

std::mutex& RecordLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void RetireWindow(uint32_t hwnd) {
  std::lock_guard<std::mutex> guard(RecordLock());
  RemoveLocalWindow(hwnd);
  RemoveWindowRecord(hwnd);
}

std::vector<std::shared_ptr<LocalWindow>> LocalDependents(uint32_t parent) {
  std::lock_guard<std::mutex> guard(LocalLock());
  std::vector<std::shared_ptr<LocalWindow>> children;
  for (auto& [hwnd, window] : Windows())
    if (window->record.parent == parent || window->record.owner == parent) children.push_back(window);
  return children;
}

LRESULT DeliverToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* found) {
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    // Only the procedure is read under the lock; it is called after the guard ends, since the lock
    // must never be held while a procedure runs.
    proc = ProcOfThisThreadLocked(FromHwnd(hwnd));
  }
  if (found) *found = proc != nullptr;
  if (!proc) return 0;
  return CallWindowOfThisThread(proc, hwnd, message, wParam, lParam);
}

LRESULT CallWindowOfThisThread(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT internal = 0;
  if (HandleInternalMessage(hwnd, message, wParam, lParam, &internal)) return internal;
  // The active window is cleared only if it is still this one, so a deactivation that arrives late
  // does not undo another window's activation.
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) {
    // The thread's active window is the one it was last told is active.
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    if (queue.active == hwnd) queue.active = nullptr;
  }
  return proc(hwnd, message, wParam, lParam);
}

void ForgetWindowsOfThread(DWORD threadId) {
  std::vector<uint32_t> gone;
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    // Handles are collected first and retired after the lock is released, because RetireWindow
    // takes RecordLock and then LocalLock again.
    for (auto& [hwnd, window] : Windows())
      if (window->record.tid == threadId) gone.push_back(hwnd);
  }
  for (uint32_t hwnd : gone) RetireWindow(hwnd);
  // The geometry generation is bumped only once, and only if at least one window went.
  if (!gone.empty()) BumpGeometryGeneration();
}

}  // namespace qor::window
