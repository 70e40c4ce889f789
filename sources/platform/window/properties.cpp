// SetProp, GetProp and RemoveProp.
#include "local_windows.h"

#include <cstdio>

namespace qor::window {
namespace {

std::u16string PropertyName(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return std::u16string(name);
  // An atom is its own name space: "#<number>" cannot collide with a string that was passed.
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
  // An atom's key is a NUL character followed by its decimal digits, so atom 42 becomes the three
  // characters "\0", "4", "2"; a passed string is cut at its first NUL and so never starts with
  // one.
  std::u16string atom(1, u'\0');
  for (const char* p = text; *p; ++p) atom.push_back(static_cast<char16_t>(*p));
  return atom;
}

}  // namespace
}  // namespace qor::window

using namespace qor::window;

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
  auto window = FindLocalWindow(hwnd);
  // A null name is refused here, before PropertyName would build a string from it.
  if (!window || !name) return FALSE;
  std::lock_guard<std::mutex> guard(LocalLock());
  // Setting a name already present replaces its value.
  window->properties[PropertyName(name)] = data;
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  auto window = FindLocalWindow(hwnd);
  if (!window || !name) return nullptr;
  std::lock_guard<std::mutex> guard(LocalLock());
  auto it = window->properties.find(PropertyName(name));
  // A missing name and a stored null handle both return nullptr.
  return it == window->properties.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  auto window = FindLocalWindow(hwnd);
  if (!window || !name) return nullptr;
  std::lock_guard<std::mutex> guard(LocalLock());
  auto it = window->properties.find(PropertyName(name));
  if (it == window->properties.end()) return nullptr;
  HANDLE data = it->second;
  // Erased under the lock, after its value is copied out.
  window->properties.erase(it);
  return data;
}
