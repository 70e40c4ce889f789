#include "device_clock.h"

#include <win/device.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::kernel {
namespace {

constexpr size_t kZoneWords = (sizeof(TIME_ZONE_INFORMATION) + 7) / 8;

// Layout of the clock file. Readers of several fields use the sequence counter (odd while a
// writer is at work); writers serialise with an exclusive flock on the file.
struct ClockFile {
  std::atomic<int64_t> tickOffsetMs;
  std::atomic<uint32_t> sequence;
  std::atomic<int32_t> timeMode;
  std::atomic<int64_t> timeValue;
  std::atomic<uint32_t> zoneSet;
  std::atomic<uint64_t> zone[kZoneWords];
};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "the clock file is shared between processes through lock-free atomics");
constexpr size_t kFileSize = 4096;
static_assert(sizeof(ClockFile) <= kFileSize);

struct Mapping {
  ClockFile* file = nullptr;
  std::string path;
};

// One mapping per device root ever used by this process. Mappings are small and kept, so a
// thread still reading the clock of an earlier device (in tests) never touches unmapped memory.
std::mutex g_mappingsLock;
std::map<std::string, Mapping>& Mappings() {
  static auto* mappings = new std::map<std::string, Mapping>;
  return *mappings;
}

ClockFile* Fallback() {
  static ClockFile* file = new ClockFile{};  // when the device root is not writable
  return file;
}

const Mapping& MapCurrent() {
  static const Mapping fallback{Fallback(), std::string()};
  auto root = qor::device::Root().string();
  std::lock_guard<std::mutex> guard(g_mappingsLock);
  auto& mappings = Mappings();
  if (auto it = mappings.find(root); it != mappings.end()) return it->second;
  std::string path = (qor::device::RunFolder() / "clock").string();
  // The device user's alone, and only ever a regular file (a FIFO or a link put there is refused).
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return fallback;
  struct stat st;
  // Growing the file to its size is idempotent, so processes opening it at once agree.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (static_cast<size_t>(st.st_size) < kFileSize && ftruncate(fd, kFileSize) != 0)) {
    close(fd);
    return fallback;
  }
  void* memory = mmap(nullptr, kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (memory == MAP_FAILED) return fallback;
  return mappings[root] = Mapping{static_cast<ClockFile*>(memory), path};
}

const Mapping& Current() {
  thread_local unsigned generation = 0;
  thread_local const Mapping* mapping = nullptr;
  unsigned now = qor::device::RootGeneration();
  if (!mapping || generation != now) {
    mapping = &MapCurrent();
    generation = now;
  }
  return *mapping;
}

// Holds the writers' lock of the clock file for one change.
class WriteGuard {
 public:
  explicit WriteGuard(const Mapping& m) : file_(m.file) {
    if (!m.path.empty()) fd_ = open(m.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
    file_->sequence.fetch_add(1);
  }
  ~WriteGuard() {
    file_->sequence.fetch_add(1);
    if (fd_ >= 0) close(fd_);  // releases the flock
  }

 private:
  ClockFile* file_;
  int fd_ = -1;
};

// A writer killed half-way leaves the counter odd; its flock died with it, so a reader that
// can take the flock and still sees an odd counter completes the count.
void RepairIfWriterDied(const Mapping& m) {
  if (m.path.empty()) return;
  int fd = open(m.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  flock(fd, LOCK_EX);
  if (m.file->sequence.load() & 1) m.file->sequence.fetch_add(1);
  close(fd);
}

template <class Read>
void ReadConsistent(const Mapping& m, Read read) {
  ClockFile* file = m.file;
  for (unsigned spins = 0;; ++spins) {
    uint32_t before = file->sequence.load(std::memory_order_acquire);
    if (before & 1) {
      if (spins > 1000) RepairIfWriterDied(m), spins = 0;
      sched_yield();
      continue;
    }
    read();
    std::atomic_thread_fence(std::memory_order_acquire);
    if (file->sequence.load(std::memory_order_relaxed) == before) return;
  }
}

}  // namespace

int64_t TickOffsetMs() { return Current().file->tickOffsetMs.load(std::memory_order_relaxed); }

void AddTickOffsetMs(int64_t deltaMs) { Current().file->tickOffsetMs.fetch_add(deltaMs); }

TimeSetting ReadTimeSetting() {
  const Mapping& m = Current();
  ClockFile* file = m.file;
  TimeSetting setting;
  ReadConsistent(m, [&] {
    setting.mode = static_cast<TimeMode>(file->timeMode.load());
    setting.value = file->timeValue.load();
  });
  return setting;
}

void WriteTimeSetting(const TimeSetting& setting) {
  const Mapping& m = Current();
  WriteGuard guard(m);
  m.file->timeMode.store(static_cast<int32_t>(setting.mode));
  m.file->timeValue.store(setting.value);
}

bool ReadTimeZone(TIME_ZONE_INFORMATION* zone) {
  const Mapping& m = Current();
  ClockFile* file = m.file;
  uint64_t words[kZoneWords];
  bool set = false;
  ReadConsistent(m, [&] {
    set = file->zoneSet.load() != 0;
    for (size_t i = 0; i < kZoneWords; ++i) words[i] = file->zone[i].load(std::memory_order_relaxed);
  });
  if (set) std::memcpy(zone, words, sizeof *zone);
  return set;
}

void WriteTimeZone(const TIME_ZONE_INFORMATION& zone) {
  uint64_t words[kZoneWords] = {};
  std::memcpy(words, &zone, sizeof zone);
  const Mapping& m = Current();
  WriteGuard guard(m);
  for (size_t i = 0; i < kZoneWords; ++i) m.file->zone[i].store(words[i], std::memory_order_relaxed);
  m.file->zoneSet.store(1);
}

}  // namespace qor::kernel
