#include "device_clock.h"
#include "registry_zone.h"
#include "time_math.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/run_files.h>

#include <atomic>
#include <cstring>
#include <ctime>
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

// The clock as the processes of the device share it, in a run block (see <win/run_files.h>) that
// "run/clock" names. Readers of several fields use the sequence counter (odd while a writer is
// at work); writers serialise with an exclusive flock on "run/clock".
struct ClockBlock {
  std::atomic<int64_t> tickOffsetMs;
  std::atomic<uint32_t> sequence;
  std::atomic<int32_t> timeMode;
  std::atomic<int64_t> timeValue;
  std::atomic<uint32_t> zoneSet;
  std::atomic<uint64_t> zone[kZoneWords];
};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "the clock is shared between processes through lock-free atomics");
static_assert(sizeof(ClockBlock) <= qor::device::kRunBlockUsable);

// "run/clock": the block's name (16 bytes), then the clock as last written, so a device whose
// processes all ended finds its clock again:
//   offset 16  i64 tick offset (ms)      24 i32 time mode (0 real, 1 shifted, 2 frozen)
//   offset 28  u32 zone set (0 or 1)     32 i64 time value (ticks)
//   offset 40  the TIME_ZONE_INFORMATION (172 bytes)     212 u32 0; 216 bytes in all
constexpr uint32_t kNameMagic = 0x31434C51;  // "QLC1"
struct SavedClock {
  int64_t tickOffsetMs;
  int32_t timeMode;
  uint32_t zoneSet;
  int64_t timeValue;
  TIME_ZONE_INFORMATION zone;
  uint32_t reserved;
};
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172 && sizeof(SavedClock) == 200);
constexpr off_t kSavedAt = qor::device::kRunBlockNameBytes;
constexpr unsigned kLockWaitMs = 2000;


struct Mapping {
  ClockBlock* block = nullptr;
  std::string path;
};

// One block per device root ever used by this process. Blocks are small and kept, so a thread
// still reading the clock of an earlier device (in tests) never touches memory let go of.
std::mutex g_mappingsLock;
std::map<std::string, Mapping>& Mappings() {
  static auto* mappings = new std::map<std::string, Mapping>;
  return *mappings;
}

void Complain(const char* what) {
  std::string line = std::string("device clock: ") + what + "\n";
  OutputDebugStringW(qor::device::FromUtf8(line).c_str());
}

bool IsSoundSetting(int32_t mode, int64_t value) {
  // A frozen time is a time the device can show; a shift keeps it within about 30,000 years.
  constexpr int64_t kMostTicks = int64_t{1} << 62;
  switch (static_cast<TimeMode>(mode)) {
    case TimeMode::kReal: return true;
    case TimeMode::kShifted: return value > -kMostTicks && value < kMostTicks;
    case TimeMode::kFrozen: return value >= 0 && value < kMostTicks;
  }
  return false;
}

// What "run/clock" held for a block that starts.
enum class Saved { kNone, kTaken, kDamaged };

// A fresh block takes the clock "run/clock" kept; a damaged record is said and left out.
Saved LoadSaved(int fd, ClockBlock* block) {
  SavedClock saved{};
  const ssize_t n = pread(fd, &saved, sizeof saved, kSavedAt);
  if (n == 0) return Saved::kNone;  // a new device
  if (n != static_cast<ssize_t>(sizeof saved) || !IsSoundSetting(saved.timeMode, saved.timeValue) ||
      saved.zoneSet > 1 || (saved.zoneSet && !IsSoundZone(saved.zone)))
    return Saved::kDamaged;
  uint64_t words[kZoneWords] = {};
  std::memcpy(words, &saved.zone, sizeof saved.zone);
  block->tickOffsetMs.store(saved.tickOffsetMs);
  block->timeMode.store(saved.timeMode);
  block->timeValue.store(saved.timeValue);
  for (size_t i = 0; i < kZoneWords; ++i) block->zone[i].store(words[i]);
  block->zoneSet.store(saved.zoneSet);
  return Saved::kTaken;
}

// A clock whose record is lost starts again as the device starts: real time, in the zone the
// registry keeps (UTC when it keeps none).
void TakeRegistryZone(ClockBlock* block) {
  TIME_ZONE_INFORMATION zone{};
  if (!ReadRegistryZone(&zone)) return;
  uint64_t words[kZoneWords] = {};
  std::memcpy(words, &zone, sizeof zone);
  for (size_t i = 0; i < kZoneWords; ++i) block->zone[i].store(words[i]);
  block->zoneSet.store(1);
}

void SaveRecord(int fd, const ClockBlock* block);

// A block this process made, which no other process uses yet: a damaged record is rebuilt (in
// the block and in the file) from the registry's zone.
void StartMadeBlock(void* made, int nameFd) {
  auto* block = static_cast<ClockBlock*>(made);
  if (LoadSaved(nameFd, block) != Saved::kDamaged) return;
  TakeRegistryZone(block);
  SaveRecord(nameFd, block);
  Complain("run/clock held a damaged clock record; rebuilt with real time in the registry's time zone");
}

// A clock of this process's own, for when the device's can't be shared: the clock last saved in
// "run/clock" (`fd`, -1 for none), else real time in the registry's zone.
ClockBlock* OwnClock(int fd) {
  auto* own = new ClockBlock{};
  if (fd < 0 || LoadSaved(fd, own) == Saved::kDamaged) TakeRegistryZone(own);
  return own;
}

const Mapping& MapCurrent() {
  auto root = qor::device::Root().string();
  std::lock_guard<std::mutex> guard(g_mappingsLock);
  auto& mappings = Mappings();
  if (auto it = mappings.find(root); it != mappings.end()) return it->second;
  std::string path = (qor::device::RunFolder() / "clock").string();
  // Only ever a regular file of the device's user (a FIFO or a link put there is refused).
  const int fd = qor::device::OpenRunFile(path, O_RDWR | O_CREAT);
  if (fd < 0) {
    Complain("run/clock is not a file of this user; this process keeps its own clock, in the registry's time zone");
    return mappings[root] = Mapping{OwnClock(-1), std::string()};
  }
  qor::device::RunBlockShare how;
  void* block = qor::device::ShareRunBlock(fd, kNameMagic, kLockWaitMs, &how, StartMadeBlock);
  if (!block) {
    // The programs that run keep their clock, and a new block would give this one another: it
    // takes the clock last saved in the file instead (the registry's zone when that is damaged
    // too), keeps its own changes to itself, and leaves the file as it found it.
    ClockBlock* own = OwnClock(fd);
    close(fd);
    Complain(how == qor::device::RunBlockShare::kDamaged
                 ? "run/clock is damaged while programs of the device use the clock; this process keeps the clock "
                   "last saved there (or the registry's time zone) until the device restarts"
                 : "no shared clock could be had; this process keeps its own clock");
    return mappings[root] = Mapping{own, std::string()};
  }
  // The file stays open while the process uses the clock (for good): it tells others the clock
  // is in use.
  return mappings[root] = Mapping{static_cast<ClockBlock*>(block), path};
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

// Keeps the clock in "run/clock" for processes started later.
void SaveRecord(int fd, const ClockBlock* block) {
  SavedClock saved{};
  saved.tickOffsetMs = block->tickOffsetMs.load();
  saved.timeMode = block->timeMode.load();
  saved.zoneSet = block->zoneSet.load() != 0;
  saved.timeValue = block->timeValue.load();
  uint64_t words[kZoneWords];
  for (size_t i = 0; i < kZoneWords; ++i) words[i] = block->zone[i].load();
  std::memcpy(&saved.zone, words, sizeof saved.zone);
  if (pwrite(fd, &saved, sizeof saved, kSavedAt) != static_cast<ssize_t>(sizeof saved)) {
    // The shared clock has it; only a later start of the device would miss it.
  }
}

// Holds the writers' lock of the clock for one change, and keeps the clock in "run/clock" once
// the change is made.
class WriteGuard {
 public:
  explicit WriteGuard(const Mapping& m) : block_(m.block) {
    if (!m.path.empty()) fd_ = qor::device::OpenRunFile(m.path, O_RDWR);
    // A holder that stopped half-way costs a moment; the change is then made without the lock.
    if (fd_ >= 0 && !qor::device::LockRunFile(fd_, LOCK_EX, kLockWaitMs)) Complain("run/clock stayed locked");
    block_->sequence.fetch_add(1);
  }
  ~WriteGuard() {
    block_->sequence.fetch_add(1);
    if (fd_ < 0) return;
    SaveRecord(fd_, block_);
    close(fd_);  // releases the flock
  }
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

 private:
  ClockBlock* block_;
  int fd_ = -1;
};

// A writer killed half-way leaves the counter odd; its flock died with it, so a reader that
// can take the flock and still sees an odd counter completes the count.
void RepairIfWriterDied(const Mapping& m) {
  if (m.path.empty()) return;
  const int fd = qor::device::OpenRunFile(m.path, O_RDWR);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && (m.block->sequence.load() & 1)) m.block->sequence.fetch_add(1);
  close(fd);
}

// The odd count a writer left when a reader last gave up waiting for it, and in which block: a
// writer stopped half-way (or a process that keeps the count odd) costs this process one wait,
// not one on every read, until the count moves.
std::atomic<const ClockBlock*> g_stalledBlock{nullptr};
std::atomic<uint32_t> g_stalledSequence{0};

// Reads several fields as one writer left them. A writer that stopped half-way (or a process
// that keeps the counter odd) holds a reader up for a few milliseconds at most, once: it then
// reads the fields as they are, and the callers check what they read.
template <class Read>
void ReadConsistent(const Mapping& m, Read read) {
  constexpr long long kMostWaitNs = 20'000'000;
  ClockBlock* block = m.block;
  timespec start{};
  bool late = false;
  for (unsigned spins = 0;; ++spins) {
    const uint32_t before = block->sequence.load(std::memory_order_acquire);
    if ((before & 1) && !late && g_stalledBlock.load(std::memory_order_relaxed) == block &&
        g_stalledSequence.load(std::memory_order_relaxed) == before) {
      // Waited for this very change before: it is not going to end soon. A writer that died
      // meanwhile is still noticed (a look at its lock costs far less than the wait).
      RepairIfWriterDied(m);
      late = true;
    }
    if ((before & 1) && !late) {
      if (spins % 64 == 63) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (spins == 63) start = now;
        if (spins % 1024 == 1023) RepairIfWriterDied(m);
        late = (now.tv_sec - start.tv_sec) * 1'000'000'000LL + (now.tv_nsec - start.tv_nsec) > kMostWaitNs;
        if (late) {
          g_stalledSequence.store(before, std::memory_order_relaxed);
          g_stalledBlock.store(block, std::memory_order_relaxed);
        }
      }
      sched_yield();
      continue;
    }
    read();
    std::atomic_thread_fence(std::memory_order_acquire);
    if (block->sequence.load(std::memory_order_relaxed) == before || late) return;
  }
}

}  // namespace

int64_t TickOffsetMs() { return Current().block->tickOffsetMs.load(std::memory_order_relaxed); }

void AddTickOffsetMs(int64_t deltaMs) {
  const Mapping& m = Current();
  WriteGuard guard(m);
  m.block->tickOffsetMs.fetch_add(deltaMs);
}

TimeSetting ReadTimeSetting() {
  const Mapping& m = Current();
  ClockBlock* block = m.block;
  int32_t mode = 0;
  int64_t value = 0;
  ReadConsistent(m, [&] {
    mode = block->timeMode.load();
    value = block->timeValue.load();
  });
  if (!IsSoundSetting(mode, value)) return TimeSetting{};  // what another process made of it: real time
  return TimeSetting{static_cast<TimeMode>(mode), value};
}

void WriteTimeSetting(const TimeSetting& setting) {
  const Mapping& m = Current();
  WriteGuard guard(m);
  m.block->timeMode.store(static_cast<int32_t>(setting.mode));
  m.block->timeValue.store(setting.value);
}

bool ReadTimeZone(TIME_ZONE_INFORMATION* zone) {
  const Mapping& m = Current();
  ClockBlock* block = m.block;
  uint64_t words[kZoneWords];
  bool set = false;
  ReadConsistent(m, [&] {
    set = block->zoneSet.load() != 0;
    for (size_t i = 0; i < kZoneWords; ++i) words[i] = block->zone[i].load(std::memory_order_relaxed);
  });
  if (!set) return false;
  TIME_ZONE_INFORMATION read;
  std::memcpy(&read, words, sizeof read);
  if (!IsSoundZone(read)) return false;  // what another process made of it: UTC
  *zone = read;
  return true;
}

void WriteTimeZone(const TIME_ZONE_INFORMATION& zone) {
  uint64_t words[kZoneWords] = {};
  std::memcpy(words, &zone, sizeof zone);
  const Mapping& m = Current();
  WriteGuard guard(m);
  for (size_t i = 0; i < kZoneWords; ++i) m.block->zone[i].store(words[i], std::memory_order_relaxed);
  m.block->zoneSet.store(1);
}

}  // namespace qor::kernel
