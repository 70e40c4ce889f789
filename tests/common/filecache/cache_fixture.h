// A temporary device with a frozen clock and a cache folder "\Cache\", plus host-side helpers
// to look at and tamper with the folder's files.
#pragma once

#include "filecache/file_cache.h"
#include "temp_device.h"

#include <win/kernel.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace qor::test {

class CacheTest : public DeviceTest {
 protected:
  void SetUp() override { At(14, 10, 0, 0); }

  // Freezes the device clock (the device's zone is UTC, so this is also local time) at the
  // given day of March 2026 and time.
  static void At(int day, int hour, int minute, int second) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(t));
  }

  std::filesystem::path Host(const std::string& name, const std::string& folder = "Cache") const {
    return device_.Root() / folder / name;
  }
  std::string Read(const std::string& name, const std::string& folder = "Cache") const {
    std::ifstream in(Host(name, folder), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& name, const std::string& bytes, const std::string& folder = "Cache") const {
    std::filesystem::create_directories(device_.Root() / folder);
    std::ofstream(Host(name, folder), std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name, const std::string& folder = "Cache") const {
    return std::filesystem::exists(Host(name, folder));
  }
  std::set<std::string> Listing(const std::string& folder = "Cache") const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(device_.Root() / folder, ec))
      names.insert(entry.path().filename().string());
    return names;
  }

  static DWORD AddText(CFileCache& cache, const std::string& bytes, LPCWSTR name, DWORD number = 0,
                       DWORD group = 0, DWORD extra = 0) {
    return cache.AddData(group, extra, name, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()), number);
  }
  static std::string Num(DWORD number) { return std::to_string(number); }
};

// UTF-16LE bytes of a text (ASCII and the BMP), for golden index files.
inline std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace qor::test
