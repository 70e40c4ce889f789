#include "device_state.h"

#include <win/device.h>

#include <cstdio>

namespace qor::window {

unsigned CurrentGeneration() { return qor::device::RootGeneration(); }

std::filesystem::path RunPath(const std::string& name) { return qor::device::RunFolder() / name; }

std::filesystem::path WindowTableFolder() {
  auto folder = RunPath("windows");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

std::string WindowFileName(uint32_t hwnd) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x", hwnd);
  return name;
}

std::filesystem::path SurfacePath(uint32_t hwnd) {
  auto folder = RunPath("surfaces");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder / WindowFileName(hwnd);
}

}  // namespace qor::window
