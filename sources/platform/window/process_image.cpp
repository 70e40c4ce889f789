// The program a window's process runs, as a device path.
#include "window_lookup.h"

#include <win/device.h>
#include <win/device_paths.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

using namespace qor::window;

UINT GetWindowModuleFileNameW(HWND hwnd, LPWSTR buffer, UINT size) {
  auto record = LookupWindow(hwnd);
  if (!record || record->pid <= 0 || !buffer || size == 0) return 0;
  std::error_code ec;
  auto host = std::filesystem::read_symlink("/proc/" + std::to_string(record->pid) + "/exe", ec);
  if (ec) return 0;
  // As the process itself names its program: its device path, or \Windows\<name> for a
  // program that lives outside the device's folders.
  std::u16string path = qor::device::DevicePath(host);
  if (path.empty()) path = u"\\Windows\\" + qor::device::FromUtf8(host.filename().string());
  size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<UINT>(n);
}
