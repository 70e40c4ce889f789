// Puts the test library (ModTest.dll from the build) into the test device.
#pragma once

#include <filesystem>

#include "temp_device.h"
#include "test_paths.h"

namespace qor::test {

class ModuleTest : public DeviceTest {
 protected:
  // Copies the built test library to the device path `folder`\`name` (host folders made).
  std::filesystem::path InstallLibrary(const std::string& folder = "\\Windows", const std::string& name = "ModTest.dll") {
    auto target = device_.HostPath(folder + "\\" + name);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(BuildOutput("ModTest.dll"), target, std::filesystem::copy_options::overwrite_existing);
    return target;
  }
};

}  // namespace qor::test
