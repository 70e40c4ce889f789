// LoadLibrary, FreeLibrary, GetProcAddress and the module queries.
#include "module_table.h"

#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/modules.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using qor::modules::Module;

namespace {

typedef BOOL (*DllMainProc)(HANDLE, DWORD, LPVOID);

// Sets the last error and returns a null of the caller's own pointer type, so every failure path
// can be one line.
template <class T>
T* FailNull(DWORD error) {
  SetLastError(error);
  return nullptr;
}

bool HasSeparator(std::u16string_view name) { return name.find_first_of(u"\\/") != std::u16string_view::npos; }

std::u16string_view FileNameOf(std::u16string_view path) {
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// As on the device, a module name without an extension means a ".dll"; a trailing '.' says
// that the name has no extension.
std::u16string WithDefaultExtension(std::u16string_view name) {
  // For example, "zlib" becomes "zlib.dll", "zlib." becomes "zlib", and "\a.b\zlib" becomes
  // "\a.b\zlib.dll", because only the file name part is checked for a dot.
  std::u16string result(name);
  if (!result.empty() && result.back() == u'.') {
    result.pop_back();
  } else if (FileNameOf(name).find(u'.') == std::u16string_view::npos) {
    result += u".dll";
  }
  return result;
}

// The host files a library name can stand for, in search order.
std::vector<std::u16string> Candidates(std::u16string_view name) {
  std::u16string full = WithDefaultExtension(name);
  // A name with a separator is tried only as that path. A bare "zlib" is tried as
  // "\Windows\zlib.dll" and then "\zlib.dll".
  if (HasSeparator(full)) return {full};
  return {u"\\Windows\\" + full, u"\\" + full};
}

// The symbol `name` when `module` itself defines it (not one of the libraries it uses).
void* OwnSymbol(const Module& module, const char* name) {
  if (!module.library) return nullptr;
  void* symbol = ::dlsym(module.library, name);
  // dlsym on a library handle also finds symbols of the libraries it depends on; comparing link
  // maps rejects those.
  if (!symbol || qor::modules::LinkMapOf(symbol) != module.linkMap) return nullptr;
  return symbol;
}

BOOL CallDllMain(const Module& module, DWORD reason) {
  auto entry = reinterpret_cast<DllMainProc>(OwnSymbol(module, "DllMain"));
  // A module without its own DllMain counts as having accepted the call.
  return entry ? entry(static_cast<HANDLE>(module.handle), reason, nullptr) : TRUE;
}

void ReportLoadError(const std::filesystem::path& host) {
  // dlerror gives the loader's latest message, or null when it has none.
  const char* why = ::dlerror();
  std::fprintf(stderr, "LoadLibrary %s: %s\n", host.c_str(), why ? why : "unknown error");
}

FARPROC Lookup(HMODULE hModule, const std::string& symbol) {
  // The lock also keeps the module from being freed while its symbol is looked up.
  auto lock = qor::modules::LockModules();  // the library stays loaded while it is searched
  auto module = qor::modules::FindByHandle(hModule);
  if (!module) return FailNull<std::remove_pointer_t<FARPROC>>(ERROR_INVALID_HANDLE);
  void* address = OwnSymbol(*module, symbol.c_str());
  if (!address) return FailNull<std::remove_pointer_t<FARPROC>>(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(address);
}

// An ordinal is looked up as a named symbol; ordinal 5 becomes "Ordinal5".
std::string OrdinalSymbol(ULONG_PTR ordinal) { return "Ordinal" + std::to_string(ordinal); }

}  // namespace

extern "C" HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) return FailNull<HINSTANCE__>(ERROR_INVALID_PARAMETER);
  std::filesystem::path host;
  struct stat st;
  bool found = false;
  // The first candidate that exists as a regular file wins, and st keeps its status for the file
  // id below.
  for (const auto& candidate : Candidates(lpLibFileName)) {
    host = qor::device::HostPath(candidate);
    if (::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      found = true;
      break;
    }
  }
  if (!found) return FailNull<HINSTANCE__>(ERROR_MOD_NOT_FOUND);

  auto lock = qor::modules::LockModules();
  // A file already loaded under any name only gets its count raised: there is no second dlopen and
  // no second DllMain.
  if (auto loaded = qor::modules::FindByFileId(qor::files::IdOf(st))) {
    ++loaded->loadCount;
    return loaded->handle;
  }
  // The file stays open for reading for as long as the module holds the pin.
  auto pin = qor::files::OpenHostFileForReading(host);
  if (!pin) return nullptr;  // last error set (for example a writer holds the file)
  // RTLD_NOW resolves every symbol here, so a missing one fails this call; RTLD_LOCAL keeps the
  // library's symbols out of the global scope.
  void* library = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    ReportLoadError(host);
    return FailNull<HINSTANCE__>(ERROR_BAD_EXE_FORMAT);
  }
  struct link_map* map = nullptr;
  ::dlinfo(library, RTLD_DI_LINKMAP, &map);
  if (auto same = qor::modules::FindByLinkMap(map)) {
    // The loader already had this object (reached before through a name that is gone now).
    ::dlclose(library);
    ++same->loadCount;
    return same->handle;
  }
  auto module = std::make_shared<Module>();
  module->library = library;
  module->linkMap = map;
  module->host = host;
  module->id = pin->id();
  module->pin = std::move(pin);
  module->loadCount = 1;
  // Added before DllMain runs, so the handle DllMain receives already resolves if it calls back
  // into the loader under the recursive lock.
  qor::modules::Add(module);
  // When attach fails, the module is still sent a detach, then taken out of the table and closed.
  if (!CallDllMain(*module, DLL_PROCESS_ATTACH)) {
    CallDllMain(*module, DLL_PROCESS_DETACH);
    qor::modules::Remove(module->handle);
    ::dlclose(library);
    return FailNull<HINSTANCE__>(ERROR_DLL_INIT_FAILED);
  }
  // Success clears any last error left by the search.
  SetLastError(ERROR_SUCCESS);
  return module->handle;
}

extern "C" BOOL FreeLibrary(HMODULE hLibModule) {
  if (!hLibModule) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = qor::modules::LockModules();
  auto module = qor::modules::FindByHandle(hLibModule);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The program's count is never changed and it is never unloaded.
  if (module->isProgram) return TRUE;
  // The count is always decremented first. A pinned module stays loaded and gets no detach, even
  // when its count reaches 0.
  if (--module->loadCount > 0 || module->pinned) return TRUE;
  // Detach runs before removal, so the handle still resolves while DllMain runs.
  CallDllMain(*module, DLL_PROCESS_DETACH);
  qor::modules::Remove(module->handle);
  // Pinned by its own detach (a thread of it that would not end runs its code still): told of
  // the detach and forgotten, but its code stays where the thread runs it.
  if (module->pinned) return TRUE;
  ::dlclose(module->library);
  // Cleared so a Module still held elsewhere finds no symbols through OwnSymbol.
  module->library = nullptr;
  return TRUE;
}

extern "C" BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  // Nulled first, so every failure leaves the caller's handle null.
  if (phModule) *phModule = nullptr;
  // Unknown flags are rejected, and so is PIN together with UNCHANGED_REFCOUNT, because they
  // contradict each other.
  if (!phModule || (dwFlags & ~kKnown) ||
      ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = qor::modules::LockModules();
  std::shared_ptr<Module> module;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    // With FROM_ADDRESS, lpModuleName is an address inside a module, not a name.
    const void* map = lpModuleName ? qor::modules::LinkMapOf(lpModuleName) : nullptr;
    module = map ? qor::modules::FindByLinkMap(map) : nullptr;
    // An address in the program or in a library it was linked with belongs to the program.
    if (!module && map) module = qor::modules::ProgramModule();
  } else {
    // The name is looked up through GetModuleHandleW, which never changes a count; the count is
    // raised below.
    HMODULE handle = GetModuleHandleW(lpModuleName);
    module = handle ? qor::modules::FindByHandle(handle) : nullptr;
  }
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN)
    module->pinned = true;
  else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !module->isProgram)
    ++module->loadCount;
  *phModule = module->handle;
  return TRUE;
}

extern "C" FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
  if (!lpProcName) return FailNull<std::remove_pointer_t<FARPROC>>(ERROR_INVALID_PARAMETER);
  // A value that IS_INTRESOURCE accepts is an ordinal, not a pointer to a name.
  if (IS_INTRESOURCE(lpProcName)) return Lookup(hModule, OrdinalSymbol(reinterpret_cast<ULONG_PTR>(lpProcName)));
  return Lookup(hModule, qor::device::ToUtf8(lpProcName));
}

extern "C" FARPROC GetProcAddressA(HMODULE hModule, LPCSTR lpProcName) {
  if (!lpProcName) return FailNull<std::remove_pointer_t<FARPROC>>(ERROR_INVALID_PARAMETER);
  if (IS_INTRESOURCE(lpProcName)) return Lookup(hModule, OrdinalSymbol(reinterpret_cast<ULONG_PTR>(lpProcName)));
  return Lookup(hModule, lpProcName);
}

extern "C" HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  // A null name means the program itself.
  if (!lpModuleName) return qor::modules::ProgramModule()->handle;
  std::shared_ptr<Module> module;
  std::u16string name = WithDefaultExtension(lpModuleName);
  if (HasSeparator(name)) {
    struct stat st;
    // A path is matched by the file id of whatever it names now; if stat fails, nothing is found.
    if (::stat(qor::device::HostPath(name).c_str(), &st) == 0) {
      auto id = qor::files::IdOf(st);
      module = qor::modules::FindIf([&](const Module& m) { return m.id == id; });
    }
  } else {
    // A bare name is compared without case against the file name of each module's device path, the
    // program included. For example, "ZLIB" matches "\Windows\zlib.dll".
    module = qor::modules::FindIf([&](const Module& m) {
      return qor::device::EqualsIgnoreCase(FileNameOf(qor::modules::DevicePathOf(m)), name);
    });
  }
  if (!module) return FailNull<HINSTANCE__>(ERROR_MOD_NOT_FOUND);
  return module->handle;
}

extern "C" DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  // A null handle finds the program.
  auto module = qor::modules::FindByHandle(hModule);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string path = qor::modules::DevicePathOf(*module);
  // Truncates to nSize-1 characters plus a terminator and returns nSize. For example, a
  // 10-character path with nSize 10 writes 9 characters and returns 10.
  if (path.size() >= nSize) {
    std::memcpy(lpFilename, path.data(), (nSize - 1) * sizeof(WCHAR));
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  // Copies the terminator too, but returns the length without it.
  std::memcpy(lpFilename, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(path.size());
}

extern "C" BOOL DisableThreadLibraryCalls(HMODULE hLibModule) {
  // Libraries are never told of threads here, so there is nothing to turn off.
  if (!qor::modules::FindByHandle(hLibModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
