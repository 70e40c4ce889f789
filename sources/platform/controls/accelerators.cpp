// Accelerator tables of this process: loaded from resources (entries of 8 bytes: flags, key,
// command, padding; the last entry's flags have 0x80 set) or made from ACCEL arrays.
#include <win/accelerators.h>
#include <win/kernel.h>
#include <win/modules.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

// All tables live in one map under a lock, keyed by counter values that serve as handles.
struct Tables {
  std::mutex lock;
  std::map<uintptr_t, std::vector<ACCEL>> byHandle;
  // Handles count up from this start and are never reused after a table is destroyed.
  uintptr_t next = 0x7E000001;
};

Tables& All() {
  // Never deleted, so the tables stay usable through the program's end.
  static Tables* tables = new Tables;
  return *tables;
}

HACCEL Add(std::vector<ACCEL> entries) {
  Tables& t = All();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t handle = t.next++;
  t.byHandle.emplace(handle, std::move(entries));
  return reinterpret_cast<HACCEL>(handle);
}

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

HACCEL CreateAcceleratorTableW(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Add(std::vector<ACCEL>(entries, entries + count));
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_ACCELERATOR);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(instance, found);
  const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  DWORD size = SizeofResource(instance, found);
  std::vector<ACCEL> entries;
  // Steps 8 bytes at a time, and a partial entry at the end is ignored.
  for (DWORD at = 0; data && at + 8 <= size; at += 8) {
    // Reads the little-endian 16-bit word at offset o of the current entry.
    auto word = [&](DWORD o) { return static_cast<WORD>(data[at + o] | (data[at + o + 1] << 8)); };
    WORD flags = word(0);
    // The last-entry bit is stripped before the flags are stored.
    entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7F), word(2), word(4)});
    // Stops at the first entry marked as last, and any bytes after it are ignored.
    if (flags & 0x80) return Add(std::move(entries));
  }
  SetLastError(ERROR_INVALID_DATA);  // no entry marked as the last
  return nullptr;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  Tables& t = All();
  std::lock_guard<std::mutex> guard(t.lock);
  // An unknown handle gives FALSE.
  return t.byHandle.erase(reinterpret_cast<uintptr_t>(table)) ? TRUE : FALSE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg) {
  if (!msg || !hwnd) return 0;
  bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!keyDown && !character) return 0;
  std::vector<ACCEL> entries;
  {
    Tables& t = All();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byHandle.find(reinterpret_cast<uintptr_t>(table));
    if (it == t.byHandle.end()) return 0;
    // The entries are copied so the lock is released before SendMessageW, whose handler may itself
    // create or destroy tables.
    entries = it->second;
  }
  for (const ACCEL& a : entries) {
    bool match = false;
    if (a.fVirt & FVIRTKEY) {
      // Modifiers must match exactly: an entry with only FCONTROL does not match Ctrl+Shift.
      match = keyDown && a.key == msg->wParam && ((a.fVirt & FSHIFT) != 0) == KeyDown(VK_SHIFT) &&
              ((a.fVirt & FCONTROL) != 0) == KeyDown(VK_CONTROL) && ((a.fVirt & FALT) != 0) == KeyDown(VK_MENU);
    } else {
      // A character entry matches WM_SYSCHAR only with FALT set, and WM_CHAR only without it.
      match = character && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == (msg->message == WM_SYSCHAR);
    }
    if (match) {
      // The high word 1 marks an accelerator command, which CWnd::OnCommand turns into code 0
      // because lParam is 0.
      SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
      return 1;
    }
  }
  return 0;
}
