#include "window_record_files.h"

#include "device_state.h"
#include "run_entries.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace qor::window {
namespace {

constexpr uint32_t kMagic = 0x32545751;  // "QWT2"
constexpr size_t kMaxText = 4096;

struct FixedPart {
  uint32_t magic;
  uint32_t hwnd;
  int32_t pid;
  uint32_t tid;
  uint64_t processStart;
  uint32_t parent;
  uint32_t owner;
  uint32_t style;
  uint32_t exStyle;
  uint64_t z;
  int32_t left, top, right, bottom;
  uint32_t fullScreen;
  uint32_t classLength;
  uint32_t titleLength;
};

// A window that is gone takes its surface with it.
void Unlink(const char* record, uint32_t hwnd) {
  unlink(record);
  unlink(SurfacePath(hwnd).c_str());
}

std::optional<WindowRecord> ReadFile(const char* path, uint32_t expected) {
  // Anything but a regular file (a FIFO put there, say) is no record, and costs no wait.
  std::string bytes;
  if (!ReadRunFile(path, sizeof(FixedPart) + 4 * kMaxText, &bytes)) return std::nullopt;
  FixedPart fixed{};
  if (bytes.size() < sizeof fixed) return std::nullopt;
  std::memcpy(&fixed, bytes.data(), sizeof fixed);
  if (fixed.magic != kMagic || (expected && fixed.hwnd != expected)) return std::nullopt;
  if (fixed.classLength > kMaxText || fixed.titleLength > kMaxText) return std::nullopt;
  size_t textBytes = (size_t{fixed.classLength} + fixed.titleLength) * sizeof(char16_t);
  if (bytes.size() != sizeof fixed + textBytes) return std::nullopt;
  WindowRecord r;
  r.hwnd = fixed.hwnd;
  r.pid = fixed.pid;
  r.tid = fixed.tid;
  r.processStart = fixed.processStart;
  r.parent = fixed.parent;
  r.owner = fixed.owner;
  r.style = fixed.style;
  r.exStyle = fixed.exStyle;
  r.z = fixed.z;
  r.left = fixed.left;
  r.top = fixed.top;
  r.right = fixed.right;
  r.bottom = fixed.bottom;
  r.fullScreen = fixed.fullScreen;
  r.className.resize(fixed.classLength);
  r.title.resize(fixed.titleLength);
  const char* p = bytes.data() + sizeof fixed;
  std::memcpy(r.className.data(), p, fixed.classLength * sizeof(char16_t));
  std::memcpy(r.title.data(), p + fixed.classLength * sizeof(char16_t), fixed.titleLength * sizeof(char16_t));
  return r;
}

}  // namespace

bool WriteWindowRecordFile(const WindowRecord& record) {
  FixedPart fixed{};
  fixed.magic = kMagic;
  fixed.hwnd = record.hwnd;
  fixed.pid = record.pid;
  fixed.tid = record.tid;
  fixed.processStart = record.processStart;
  fixed.parent = record.parent;
  fixed.owner = record.owner;
  fixed.style = record.style;
  fixed.exStyle = record.exStyle;
  fixed.z = record.z;
  fixed.left = record.left;
  fixed.top = record.top;
  fixed.right = record.right;
  fixed.bottom = record.bottom;
  fixed.fullScreen = record.fullScreen;
  std::u16string_view cls(record.className.data(), std::min(record.className.size(), kMaxText));
  std::u16string_view title(record.title.data(), std::min(record.title.size(), kMaxText));
  fixed.classLength = static_cast<uint32_t>(cls.size());
  fixed.titleLength = static_cast<uint32_t>(title.size());
  std::string bytes(reinterpret_cast<const char*>(&fixed), sizeof fixed);
  bytes.append(reinterpret_cast<const char*>(cls.data()), cls.size() * sizeof(char16_t));
  bytes.append(reinterpret_cast<const char*>(title.data()), title.size() * sizeof(char16_t));

  // Written beside, then renamed: readers in other processes see the old or the new record whole.
  return ReplaceRunFile(WindowRecordPath(record.hwnd), bytes.data(), bytes.size());
}

void RemoveWindowRecordFile(uint32_t hwnd) { Unlink(WindowRecordPath(hwnd).c_str(), hwnd); }

std::optional<WindowRecord> ReadWindowRecordFile(uint32_t hwnd) {
  if (hwnd == 0) return std::nullopt;
  // A run folder without the table (the device stopped, or never ran a window) holds no window.
  const auto path = WindowRecordPath(hwnd);
  auto record = ReadFile(path.c_str(), hwnd);
  if (!record) return std::nullopt;
  if (!IsProcessAlive(record->pid, record->processStart)) {
    Unlink(path.c_str(), hwnd);
    return std::nullopt;
  }
  return record;
}

std::vector<WindowRecord> ReadAllWindowRecordFiles() {
  std::vector<WindowRecord> all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(WindowTableFolder(), ec)) {
    auto name = entry.path().filename().string();
    if (name.size() != 8 || name.find('.') != std::string::npos) continue;
    auto record = ReadFile(entry.path().c_str(), 0);
    if (!record) continue;
    if (!IsProcessAlive(record->pid, record->processStart)) {
      Unlink(entry.path().c_str(), record->hwnd);
      continue;
    }
    all.push_back(std::move(*record));
  }
  return all;
}

}  // namespace qor::window
