#include "device_state.h"

#include "run_entries.h"

#include <win/device.h>

#include <cstdio>

namespace qor::window {

unsigned CurrentGeneration() { return qor::device::RootGeneration(); }

std::filesystem::path RunPath(const std::string& name) { return qor::device::RunFolder() / name; }

std::filesystem::path WindowTableFolder() {
  auto folder = RunPath("windows");
  PrivateRunFolder(folder);
  return folder;
}

std::string WindowFileName(uint32_t hwnd) {
  char name[16];
  std::snprintf(name, sizeof name, "%08x", hwnd);
  return name;
}

std::filesystem::path SurfacePath(uint32_t hwnd) {
  auto folder = RunPath("surfaces");
  PrivateRunFolder(folder);
  return folder / WindowFileName(hwnd);
}

}  // namespace qor::window
