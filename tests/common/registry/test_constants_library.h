// The test library of read-only constants, loaded for one test and freed when it asks.
#pragma once

#include <test_paths.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qor::test {

class ConstantsLibrary {
 public:
  ConstantsLibrary()
      : handle_(dlopen(BuildOutput("libregistry_test_constants.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~ConstantsLibrary() { Free(); }
  ConstantsLibrary(const ConstantsLibrary&) = delete;
  ConstantsLibrary& operator=(const ConstantsLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  const char16_t* Name() const { return static_cast<const char16_t*>(dlsym(handle_, "kRegistryTestName")); }
  const uint8_t* Bytes() const { return static_cast<const uint8_t*>(dlsym(handle_, "kRegistryTestBytes")); }

  // Unloads it; true when the page that held `address` is mapped no more.
  bool Free(const void* address = nullptr) {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    if (!address) return true;
    const long page = sysconf(_SC_PAGESIZE);
    unsigned char resident = 0;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~static_cast<uintptr_t>(page - 1));
    return mincore(start, static_cast<size_t>(page), &resident) != 0;  // ENOMEM: nothing there
  }

 private:
  void* handle_;
};

}  // namespace qor::test
