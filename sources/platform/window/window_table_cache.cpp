// The window table as a process reads it. The other processes' records are read from their
// files once and kept while the device's count of record changes (shared_counters.h) and the
// table's folder, as a stat finds it, stay as they were then; this process's own windows are
// answered from what it last wrote. Whether a record's process still runs is asked at every
// look, as before: one that ended counts as gone at once.
//
// What a stat of the folder catches: the folder taken away or another put in its place, and a
// record written or removed by something that does not count its changes (a careless process of
// the device's user), within the file system's timestamps' resolution.
#include "window_record_files.h"

#include "device_state.h"
#include "shared_counters.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

namespace qor::window {
namespace {

bool SameRecord(const WindowRecord& a, const WindowRecord& b) {
  auto fields = [](const WindowRecord& r) {
    return std::tie(r.hwnd, r.pid, r.tid, r.processStart, r.parent, r.owner, r.style, r.exStyle, r.z, r.left, r.top,
                    r.right, r.bottom, r.fullScreen, r.className, r.title);
  };
  return fields(a) == fields(b);
}

struct FolderState {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FolderState& o) const {
    return present == o.present && device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

FolderState StatFolder(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return FolderState{true, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

struct Table {
  std::mutex lock;
  unsigned generation = 0;
  pid_t pid = 0;
  std::string folder;  // the device's run/windows
  // This process's records as it last wrote them.
  std::unordered_map<uint32_t, WindowRecord> own;
  // The other processes' records as last read; they hold while the count of changes is `stamp`
  // and the folder is as `seen`.
  bool read = false;
  uint64_t stamp = 0;
  FolderState seen;
  std::vector<WindowRecord> others;
};

Table& TheTable() {
  static auto* table = new Table;  // outlives static destructors of other modules
  return *table;
}

// Under the lock: everything is dropped for another device, and in a child of fork, whose
// windows are none of its parent's.
void Follow(Table& t) {
  const unsigned generation = CurrentGeneration();
  const pid_t pid = OwnPid();
  if (t.generation == generation && t.pid == pid) return;
  t.generation = generation;
  t.pid = pid;
  t.folder = WindowTableFolder().string();
  t.own.clear();
  t.read = false;
  t.others.clear();
}

// Under the lock: the other processes' records, read again when the table changed since they
// were. False when nothing read may be kept (the device's counters cannot be had): the caller
// reads the files each time, as it did before they were kept.
bool Refresh(Table& t) {
  uint64_t count = 0;
  if (!WindowTableChanges(&count)) {
    t.read = false;
    return false;
  }
  // The count and the folder are taken before the files are read: a change made meanwhile
  // shows as a change at the next look.
  const FolderState folder = StatFolder(t.folder);
  if (t.read && count == t.stamp && folder == t.seen) return true;
  t.others.clear();
  std::vector<pid_t> pids;
  for (WindowRecord& r : ReadAllWindowRecordFiles()) {
    if (r.pid == t.pid) continue;
    pids.push_back(r.pid);
    t.others.push_back(std::move(r));
  }
  WatchOnly(pids);
  t.stamp = count;
  t.seen = folder;
  t.read = true;
  return true;
}

// Under the lock, after this process changed the table itself (its own record written or
// removed, or a dead process's taken away) and counted that change or not (`counted`, the count
// before it `before`): what was read of the others still holds when no other change came in
// between.
void KeepAfterOwnChange(Table& t, bool counted, uint64_t before) {
  if (!t.read) return;
  uint64_t now = 0;
  if (counted ? before != t.stamp : (!WindowTableChanges(&now) || now != t.stamp)) {
    t.read = false;
    return;
  }
  if (counted) t.stamp = before + 1;
  t.seen = StatFolder(t.folder);
}

// Records of processes that ended, dropped from what was read: their files are taken away as
// any reader does (only while they still name a process that ended).
void TakeAwayEnded(const std::vector<uint32_t>& ended) {
  for (uint32_t hwnd : ended) ReadWindowRecordFile(hwnd);
  if (ended.empty()) return;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  KeepAfterOwnChange(t, false, 0);
}

}  // namespace

bool WriteWindowRecord(const WindowRecord& record) {
  Table& t = TheTable();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    Follow(t);
    auto it = t.own.find(record.hwnd);
    // A change that leaves the record as it was written (a shown window shown again, a window
    // moved to where it stands) writes nothing, and others have nothing to read again.
    if (it != t.own.end() && SameRecord(it->second, record)) return true;
  }
  // The folder is made only when it is not there: a device's table is made once.
  bool written = WriteWindowRecordFile(record);
  if (!written && errno == ENOENT) {
    MakeWindowTableFolder();
    written = WriteWindowRecordFile(record);
  }
  std::lock_guard<std::mutex> guard(t.lock);
  Follow(t);
  if (!written) {
    // What the file holds now is not known: the next write writes whatever it holds.
    t.own.erase(record.hwnd);
    return false;
  }
  t.own[record.hwnd] = record;
  uint64_t before = 0;
  const bool counted = CountWindowTableChange(&before);
  KeepAfterOwnChange(t, counted, before);
  return true;
}

void RemoveWindowRecord(uint32_t hwnd) {
  RemoveWindowRecordFile(hwnd);
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  Follow(t);
  t.own.erase(hwnd);
  uint64_t before = 0;
  const bool counted = CountWindowTableChange(&before);
  KeepAfterOwnChange(t, counted, before);
}

std::optional<WindowRecord> ReadWindowRecord(uint32_t hwnd) {
  if (hwnd == 0) return std::nullopt;
  Table& t = TheTable();
  std::unique_lock<std::mutex> guard(t.lock);
  Follow(t);
  if (!Refresh(t)) {
    guard.unlock();
    return ReadWindowRecordFile(hwnd);
  }
  // A table whose folder is gone holds no window, this process's own included.
  if (!t.seen.present) return std::nullopt;
  if (auto it = t.own.find(hwnd); it != t.own.end()) return it->second;
  auto it = std::find_if(t.others.begin(), t.others.end(), [&](const WindowRecord& r) { return r.hwnd == hwnd; });
  if (it == t.others.end()) return std::nullopt;
  if (IsProcessAlive(it->pid, it->processStart)) return *it;
  t.others.erase(it);
  guard.unlock();
  TakeAwayEnded({hwnd});
  return std::nullopt;
}

std::vector<WindowRecord> ReadAllWindowRecords() {
  Table& t = TheTable();
  std::unique_lock<std::mutex> guard(t.lock);
  Follow(t);
  if (!Refresh(t)) {
    guard.unlock();
    return ReadAllWindowRecordFiles();
  }
  std::vector<WindowRecord> all;
  if (!t.seen.present) return all;
  all.reserve(t.own.size() + t.others.size());
  for (const auto& [hwnd, record] : t.own) all.push_back(record);
  std::vector<ProcessName> processes;
  processes.reserve(t.others.size());
  for (const WindowRecord& r : t.others) processes.push_back(ProcessName{r.pid, r.processStart});
  const std::vector<bool> alive = AreProcessesAlive(processes);
  std::vector<uint32_t> ended;
  std::vector<WindowRecord> kept;
  for (size_t i = 0; i < t.others.size(); ++i) {
    if (alive[i]) {
      all.push_back(t.others[i]);
      kept.push_back(std::move(t.others[i]));
    } else {
      ended.push_back(t.others[i].hwnd);
    }
  }
  t.others = std::move(kept);
  guard.unlock();
  TakeAwayEnded(ended);
  return all;
}

}  // namespace qor::window
