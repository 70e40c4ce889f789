// Window classes of this process, found by name ignoring case.
#include "local_windows.h"

#include <win/device_paths.h>
#include <win/kernel.h>

#include <algorithm>
#include <map>

namespace qor::window {
namespace {

// The map key: a copy of the name with each UTF-16 unit passed through FoldCase one at a time, so
// names that fold alike share one entry.
std::u16string Folded(std::u16string_view name) {
  std::u16string folded(name);
  for (auto& c : folded) c = qor::device::FoldCase(c);
  return folded;
}

// Made on first use and never destroyed, so the map is still there for calls made while static
// objects are torn down; the functions here hold LocalLock around every use.
std::map<std::u16string, std::shared_ptr<WindowClass>>& Classes() {
  static auto* classes = new std::map<std::u16string, std::shared_ptr<WindowClass>>;
  return *classes;
}

ATOM g_nextAtom = 0xC000;

// A null name or an integer one (IS_INTRESOURCE) gives an empty view, which no registered class
// has, so a lookup by atom finds nothing here.
std::u16string_view NameOf(LPCWSTR name) {
  if (!name || IS_INTRESOURCE(name)) return {};
  return std::u16string_view(name);
}

}  // namespace

// The caller holds LocalLock, as GetClassInfoW does; an empty name is no class.
std::shared_ptr<WindowClass> FindClassLocked(std::u16string_view name) {
  if (name.empty()) return nullptr;
  auto it = Classes().find(Folded(name));
  return it == Classes().end() ? nullptr : it->second;
}

}  // namespace qor::window

using namespace qor::window;

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto name = NameOf(wc->lpszClassName);
  if (name.empty() || wc->cbWndExtra < 0 || wc->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> guard(LocalLock());
  auto key = Folded(name);
  // Checked and inserted under one hold of the lock, so two registrations of names that fold alike
  // cannot both succeed.
  if (Classes().count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = std::u16string(name);
  cls->proc = wc->lpfnWndProc;
  cls->style = wc->style;
  cls->classExtra = wc->cbClsExtra;
  cls->windowExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  cls->menuName = wc->lpszMenuName;
  // Atoms are handed out upward from 0xC000, one per registration.
  cls->atom = g_nextAtom == 0xFFFF ? 0xC000 : g_nextAtom++;
  Classes()[key] = cls;
  return cls->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  (void)instance;
  auto name = NameOf(className);
  std::lock_guard<std::mutex> guard(LocalLock());
  // A null or atom name folds to an empty key, which is never registered, so it reports
  // ERROR_CLASS_DOES_NOT_EXIST.
  auto it = Classes().find(Folded(name));
  if (it == Classes().end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (it->second->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  Classes().erase(it);
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW wc) {
  (void)instance;
  if (!wc) return FALSE;
  std::lock_guard<std::mutex> guard(LocalLock());
  auto cls = FindClassLocked(NameOf(className));
  if (!cls) return FALSE;
  wc->style = cls->style;
  wc->lpfnWndProc = cls->proc;
  wc->cbClsExtra = cls->classExtra;
  wc->cbWndExtra = cls->windowExtra;
  wc->hInstance = cls->instance;
  wc->hIcon = cls->icon;
  wc->hCursor = cls->cursor;
  wc->hbrBackground = cls->background;
  wc->lpszMenuName = cls->menuName;
  // The caller's own pointer is handed back, not the stored name.
  wc->lpszClassName = className;
  return TRUE;
}
