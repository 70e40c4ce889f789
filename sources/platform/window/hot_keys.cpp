/*
 * Keeps one process-wide list of hot keys under a mutex. RegisterHotKey adds entries only for
 * windows of the calling thread. TakeHotKey turns a key message of that thread into WM_HOTKEY when
 * the virtual key matches and exactly the same modifiers are down. ForgetHotKeys and
 * UnregisterHotKey remove entries.
 */
#include "hot_keys.h"

#include "local_windows.h"
#include "shared_counters.h"
#include "thread_queue.h"

#include <win/kernel.h>
#include <win/messages.h>

#include <mutex>
#include <vector>

namespace qor::window {
namespace {

struct HotKey {
  HWND hwnd;
  DWORD threadId;
  int id;
  UINT modifiers;
  UINT vk;
};

constexpr UINT kModifierKeys = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

std::mutex g_lock;
std::vector<HotKey>& HotKeys() {
  // Allocated once and never destroyed, so the list stays usable however late a caller reaches it.
  static auto* keys = new std::vector<HotKey>;
  return *keys;
}

UINT ModifiersDown() {
  UINT down = 0;
  if (IsKeyDown(0x12)) down |= MOD_ALT;  // VK_MENU
  if (IsKeyDown(0x11)) down |= MOD_CONTROL;
  if (IsKeyDown(0x10)) down |= MOD_SHIFT;
  if (IsKeyDown(0x5B) || IsKeyDown(0x5C)) down |= MOD_WIN;
  return down;
}

// The window's thread, 0 when it is no window of this process.
DWORD ThreadOf(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) return 0;
  std::lock_guard<std::mutex> guard(LocalLock());
  return window->destroying ? 0 : window->record.tid;
}

}  // namespace

bool TakeHotKey(DWORD threadId, MSG* msg, bool* drop) {
  *drop = false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return false;
  const bool up = msg->message == WM_KEYUP;
  const UINT vk = static_cast<UINT>(msg->wParam);
  const UINT down = ModifiersDown();
  std::lock_guard<std::mutex> guard(g_lock);
  for (const HotKey& key : HotKeys()) {
    // Modifiers must match exactly and MOD_KEYUP takes no part: a key held with Ctrl does not fire
    // while Ctrl and Shift are both down.
    if (key.threadId != threadId || key.vk != vk || (key.modifiers & kModifierKeys) != down) continue;
    if (up && !(key.modifiers & MOD_KEYUP)) {
      *drop = true;  // the press was the hot key's; its release is nobody's key
      return true;
    }
    // For example, a key held with MOD_CONTROL | MOD_KEYUP, on its release, gives an lParam whose
    // low word is MOD_CONTROL | MOD_KEYUP and whose high word is the vk.
    const UINT modifiers = (key.modifiers & kModifierKeys) | (up ? MOD_KEYUP : 0);
    *msg = MSG{key.hwnd, WM_HOTKEY, static_cast<WPARAM>(key.id), MAKELPARAM(modifiers, vk), msg->time, msg->pt};
    return true;
  }
  return false;
}

void ForgetHotKeys(HWND hwnd) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::erase_if(HotKeys(), [&](const HotKey& key) { return key.hwnd == hwnd; });
}

HELPINFO* ThreadHelpInfo() {
  thread_local HELPINFO help{};
  return &help;
}

}  // namespace qor::window

using namespace qor::window;

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
  const DWORD thread = ThreadOf(hwnd);
  // ThreadOf gives 0 for a window of another process or one being destroyed, so only the owning
  // thread of a live window of this process can register.
  if (!hwnd || thread != CurrentThreadId() || vk == 0 || vk > 0xFF) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  auto& keys = HotKeys();
  for (const HotKey& key : keys) {
    const bool sameKey = key.vk == vk && (key.modifiers & kModifierKeys) == (modifiers & kModifierKeys);
    // Only another holder of the same key and modifiers refuses; the same hwnd and id registering
    // again is replaced below.
    if (sameKey && !(key.hwnd == hwnd && key.id == id)) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  }
  std::erase_if(keys, [&](const HotKey& key) { return key.hwnd == hwnd && key.id == id; });
  keys.push_back(HotKey{hwnd, thread, id, modifiers & (kModifierKeys | MOD_KEYUP), vk});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  std::lock_guard<std::mutex> guard(g_lock);
  const size_t gone = std::erase_if(HotKeys(), [&](const HotKey& key) { return key.hwnd == hwnd && key.id == id; });
  return gone > 0 ? TRUE : FALSE;
}
