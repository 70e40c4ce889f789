#include "window_record_files.h"

#include "device_state.h"
#include "run_entries.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace qor::window {
namespace {

constexpr uint32_t kMagic = 0x33545751;  // "QWT3"
constexpr size_t kMaxText = 4096;
// A record is rewritten in place by its owner, under a lock on the file that the owner holds
// while it writes; a reader that meets that write half done sees bytes that don't add up. It
// reads again a few times without the lock (the write is one pwrite, over at once), then once
// under a shared lock, which waits for a write in progress (its owner put off the processor in
// the middle of it) and not at all for a record that is damaged for good.
constexpr int kReadsWithoutTheLock = 3;
// The most a reader waits for the owner's write (an owner put off the processor under load may
// be away for a while); and the owner for readers that hold the lock, which each do for one
// read: past that it writes beside and renames, which needs no lock.
constexpr unsigned kReaderWaitMs = 200;
constexpr unsigned kWriterWaitMs = 5;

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
  // Of the whole record, this field taken as 0: what tells a reader the bytes it read were
  // written together.
  uint32_t check;
};
static_assert(sizeof(FixedPart) == 80, "no padding: every byte of the record is checked");
constexpr size_t kMaxRecord = sizeof(FixedPart) + 2 * kMaxText * sizeof(char16_t);

// FNV-1a of a whole record, its check field read as 0.
uint32_t CheckOf(std::string_view bytes) {
  constexpr size_t kFrom = offsetof(FixedPart, check), kTo = kFrom + sizeof(uint32_t);
  uint64_t hash = 0xcbf29ce484222325u;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = i >= kFrom && i < kTo ? 0 : static_cast<unsigned char>(bytes[i]);
    hash = (hash ^ byte) * 0x100000001b3u;
  }
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// A window that is gone takes its surface with it.
void Unlink(const char* record, uint32_t hwnd) {
  unlink(record);
  unlink(SurfacePath(hwnd).c_str());
}

// kDamaged: the bytes of a record that do not add up, as a rewrite met half done leaves them.
enum class Read { kWhole, kNoRecord, kDamaged };

// One read of a record file, `underLock` after its owner's write in progress; `fixed` holds its
// first bytes when there were that many.
Read ReadFile(const char* path, uint32_t expected, bool underLock, WindowRecord* r, FixedPart* fixed) {
  // Anything but a regular file (a FIFO put there, say) is no record, and costs no wait.
  const int fd = OpenRunFile(path, O_RDONLY);
  if (fd < 0) return Read::kNoRecord;
  if (underLock && !qor::device::LockRunFile(fd, LOCK_SH, kReaderWaitMs)) {
    close(fd);
    return Read::kDamaged;
  }
  // In one read, so that a rewrite has as little time as can be to come in between: a record
  // longer than a page read a page at a time was met half rewritten by a busy owner every time.
  thread_local std::string buffer;
  buffer.resize(kMaxRecord + 1);
  ssize_t n;
  do n = read(fd, buffer.data(), buffer.size());
  while (n < 0 && errno == EINTR);
  close(fd);
  if (n < 0 || static_cast<size_t>(n) > kMaxRecord) return Read::kNoRecord;
  std::string_view bytes(buffer.data(), static_cast<size_t>(n));
  *fixed = FixedPart{};
  // Shorter than its fixed part: a record is never that, not even half rewritten.
  if (bytes.size() < sizeof *fixed) return Read::kNoRecord;
  std::memcpy(fixed, bytes.data(), sizeof *fixed);
  // Nor does a rewrite change the magic or the handle.
  if (fixed->magic != kMagic || fixed->hwnd == 0 || (expected && fixed->hwnd != expected)) return Read::kNoRecord;
  if (fixed->classLength > kMaxText || fixed->titleLength > kMaxText) return Read::kDamaged;
  // The file may be longer than its record: a shorter record is written over a longer one's
  // start, and what follows it is not the record's.
  const size_t textBytes = (size_t{fixed->classLength} + fixed->titleLength) * sizeof(char16_t);
  if (bytes.size() < sizeof *fixed + textBytes) return Read::kDamaged;
  bytes = bytes.substr(0, sizeof *fixed + textBytes);
  if (CheckOf(bytes) != fixed->check) return Read::kDamaged;
  r->hwnd = fixed->hwnd;
  r->pid = fixed->pid;
  r->tid = fixed->tid;
  r->processStart = fixed->processStart;
  r->parent = fixed->parent;
  r->owner = fixed->owner;
  r->style = fixed->style;
  r->exStyle = fixed->exStyle;
  r->z = fixed->z;
  r->left = fixed->left;
  r->top = fixed->top;
  r->right = fixed->right;
  r->bottom = fixed->bottom;
  r->fullScreen = fixed->fullScreen;
  r->className.resize(fixed->classLength);
  r->title.resize(fixed->titleLength);
  const char* p = bytes.data() + sizeof *fixed;
  std::memcpy(r->className.data(), p, fixed->classLength * sizeof(char16_t));
  std::memcpy(r->title.data(), p + fixed->classLength * sizeof(char16_t), fixed->titleLength * sizeof(char16_t));
  return Read::kWhole;
}

// The record of a live window, read again while it is being rewritten. A record whose process
// has ended is taken away, its surface's note with it: also one that stays damaged (its owner
// killed in the middle of a rewrite), whose magic, handle, process and process start are
// whole all the same, since a rewrite never changes them. A reader that met a rewrite and found
// no window reads again after the rewrite is counted (window_table_cache.cpp).
std::optional<WindowRecord> ReadLiveRecord(const char* path, uint32_t expected) {
  WindowRecord record;
  FixedPart fixed{};
  Read read = Read::kDamaged;
  for (int i = 0; i < kReadsWithoutTheLock && read == Read::kDamaged; ++i)
    read = ReadFile(path, expected, false, &record, &fixed);
  if (read == Read::kDamaged) read = ReadFile(path, expected, true, &record, &fixed);
  if (read == Read::kNoRecord) return std::nullopt;
  if (!IsProcessAlive(fixed.pid, fixed.processStart)) {
    Unlink(path, fixed.hwnd);
    return std::nullopt;
  }
  if (read == Read::kDamaged) return std::nullopt;
  return record;
}

// Writes a record over the start of its file: no new file, no rename, no blocks freed. The file
// is not cut to a shorter record's length (a reader would meet the old record's tail in between,
// and cutting a file takes far longer than the write). Only into the file under that name that
// is the device user's and linked nowhere else; false when there is none such, and nothing is
// written.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = OpenRunFile(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  struct stat st {};
  // Readers hold the lock only for a read; one that holds it longer (stopped, or hostile) costs
  // this write its place, not its record: it is then written beside and renamed.
  const bool ok = fstat(fd, &st) == 0 && st.st_nlink == 1 &&
                  (flock(fd, LOCK_EX | LOCK_NB) == 0 || qor::device::LockRunFile(fd, LOCK_EX, kWriterWaitMs)) &&
                  pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  close(fd);  // and with it the lock
  return ok;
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
  fixed.check = CheckOf(bytes);
  std::memcpy(bytes.data() + offsetof(FixedPart, check), &fixed.check, sizeof fixed.check);

  // The owner alone writes a window's record, one write at a time (RecordLock); readers in other
  // processes tell a rewrite met half done by its check. A record not there yet (or not one
  // this can write into) is written beside and renamed, so that it never shows half made.
  const std::string path = WindowRecordPath(record.hwnd);
  if (RewriteInPlace(path, bytes)) return true;
  return ReplaceRunFile(path, bytes.data(), bytes.size());
}

void RemoveWindowRecordFile(uint32_t hwnd) { Unlink(WindowRecordPath(hwnd).c_str(), hwnd); }

std::optional<WindowRecord> ReadWindowRecordFile(uint32_t hwnd) {
  if (hwnd == 0) return std::nullopt;
  // A run folder without the table (the device stopped, or never ran a window) holds no window.
  return ReadLiveRecord(WindowRecordPath(hwnd).c_str(), hwnd);
}

std::vector<WindowRecord> ReadAllWindowRecordFiles() {
  std::vector<WindowRecord> all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(WindowTableFolder(), ec)) {
    auto name = entry.path().filename().string();
    if (name.size() != 8 || name.find('.') != std::string::npos) continue;
    if (auto record = ReadLiveRecord(entry.path().c_str(), 0)) all.push_back(std::move(*record));
  }
  return all;
}

}  // namespace qor::window
