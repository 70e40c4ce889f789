#include "temp_device.h"

#include <win/device.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace qor::test {

TempDevice::TempDevice() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-device-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = pattern;
  std::filesystem::create_directories(root_ / "Windows");
  qor::device::SetRoot(root_);
}

TempDevice::~TempDevice() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempDevice::HostPath(const std::string& devicePath) const {
  std::filesystem::path p = root_;
  std::string part;
  for (char c : devicePath) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) p /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) p /= part;
  return p;
}

}  // namespace qor::test
