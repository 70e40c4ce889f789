// A device with the service library loaded as its clients load it (dlopen), its exports found by
// name and its objects made through the Create exports.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "interfaces/ambrel_exports.h"
#include "temp_device.h"
#include "test_paths.h"

namespace qor::test {

class AmbrelLibraryTest : public DeviceTest {
 protected:
  void SetUp() override {
    const std::string path = BuildOutput("Ambrel.dll").string();
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (module_ != nullptr) dlclose(module_);
  }

  template <class F>
  F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(module_, name));
  }

  // The object the export makes (no reference taken), or null.
  IUnknown* Create(const char* exportName) {
    auto create = Find<PFN_CREATE_OBJECT>(exportName);
    return create != nullptr ? create() : nullptr;
  }

  void* module_ = nullptr;
};

}  // namespace qor::test
