#include "device_state.h"

#include <win/device.h>

namespace qor::window {

unsigned CurrentGeneration() { return qor::device::RootGeneration(); }

std::filesystem::path RunPath(const std::string& name) { return qor::device::RunFolder() / name; }

std::filesystem::path WindowTableFolder() {
  auto folder = RunPath("windows");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

}  // namespace qor::window
