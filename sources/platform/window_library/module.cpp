// The module's handles, and the registration start that runs nothing.
#include <window_library/module.h>
#include <window_library/window_impl.h>

#include <cwctype>
#include <string>

namespace {

// Zero until SetModuleInstance is called; Register uses it as the instance its window classes
// belong to.
HINSTANCE moduleInstance_ = nullptr;
// The flag is kept apart from the handle so that a null set through SetResourceInstance is
// returned as null instead of falling back to the module handle.
HINSTANCE resourceInstance_ = nullptr;
bool resourceInstanceSet_ = false;

}  // namespace

HINSTANCE CLibraryModule::GetModuleInstance() { return moduleInstance_; }
void CLibraryModule::SetModuleInstance(HINSTANCE instance) { moduleInstance_ = instance; }
HINSTANCE CLibraryModule::GetResourceInstance() { return resourceInstanceSet_ ? resourceInstance_ : moduleInstance_; }
void CLibraryModule::SetResourceInstance(HINSTANCE instance) {
  resourceInstance_ = instance;
  resourceInstanceSet_ = true;
}

bool IsRegistrationCommandLine(LPCWSTR commandLine) {
  if (!commandLine) return false;
  std::u16string word;
  for (const char16_t* at = commandLine;; ++at) {
    // The terminator also ends a word, so the last word is compared before the loop returns false;
    // empty words between separators never match.
    if (*at && *at != u' ' && *at != u'\t') {
      word += static_cast<char16_t>(std::towlower(static_cast<wint_t>(*at)));
      continue;
    }
    if (word == u"/regserver" || word == u"-regserver" || word == u"/unregserver" || word == u"-unregserver") return true;
    word.clear();
    if (!*at) return false;
  }
}

// Runs its registration once per object, while madeName is empty; later calls return the cached
// name, and an existing class of that name in the module is not registered again.
LPCWSTR CWndClassInfo::Register(WNDPROC proc) {
  if (madeName.empty()) {
    if (name) {
      madeName = name;
    } else {
      // A name of its own for each C++ class: its window procedure's address.
      const auto address = reinterpret_cast<uintptr_t>(proc);
      madeName = u"WindowLibrary:";
      // Writes every hex digit of the pointer, most significant first, so a 64-bit address 0x1a2b
      // gives "WindowLibrary:0000000000001a2b".
      for (int shift = static_cast<int>(sizeof address * 8) - 4; shift >= 0; shift -= 4)
        madeName += u"0123456789abcdef"[(address >> shift) & 0xF];
    }
    WNDCLASSW wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = CLibraryModule::GetModuleInstance();
    wc.hbrBackground = background;
    wc.lpszClassName = madeName.c_str();
    WNDCLASSW existing{};
    if (!GetClassInfoW(wc.hInstance, wc.lpszClassName, &existing)) RegisterClassW(&wc);
  }
  return madeName.c_str();
}
