// A library of the host system opened on first use rather than linked: its calls are found by
// name, and a library that is missing or lacks one is refused with a reason naming it.
#pragma once

#include <dlfcn.h>

#include <string>

namespace qor::device {

// Opens `name` with its symbols kept local, out of the program's way, and never closed: the calls
// found in it are kept for the life of the process. nullptr with `error` saying why, as
// "<label> could not be loaded: <reason>".
inline void* OpenSystemLibrary(const char* name, const char* label, std::string& error) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    error = std::string(label) + " could not be loaded: " + (reason ? reason : name);
  }
  return library;
}

// Finds the call `name` in `library` as `call`; false with `error` "<label> has no <name>".
template <typename Call>
bool FindSystemCall(void* library, const char* label, const char* name, Call& call, std::string& error) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  if (!call) error = std::string(label) + " has no " + name;
  return call != nullptr;
}

}  // namespace qor::device
