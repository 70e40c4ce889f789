#include "named_mutex.h"

#include "wait_internal.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/run_files.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::kernel {
namespace {

// "run/mutex/<name>.mtx" names the lock's run block (see <win/run_files.h>).
constexpr uint32_t kNameMagic = 0x31584D51;  // "QMX1"
constexpr unsigned kOpenWaitMs = 2000;
constexpr int kEndingWaitSteps = 200;
constexpr useconds_t kEndingWaitStepUs = 5000;
static_assert(sizeof(pthread_mutex_t) <= qor::device::kRunBlockUsable);

void Complain(const std::u16string& name, const char* what) {
  std::string line = "named mutex \"" + qor::device::ToUtf8(name) + "\" refused: " + what + "\n";
  OutputDebugStringW(qor::device::FromUtf8(line).c_str());
}

// Name -> file name: letters, digits, '-' and '_' stay, everything else is %XX of its UTF-8
// bytes; long names are cut and end with a hash of the whole name, so different names never
// share a file in practice and the file name stays within the file system's limit.
std::string FileStem(const std::u16string& name) {
  std::string utf8 = qor::device::ToUtf8(name);
  std::string stem;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : utf8) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      stem += static_cast<char>(c);
    } else {
      stem += '%';
      stem += hex[c >> 4];
      stem += hex[c & 15];
    }
  }
  if (stem.size() > 180) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
    char tail[24];
    snprintf(tail, sizeof tail, "#%016llx", static_cast<unsigned long long>(h));
    stem = stem.substr(0, 160) + tail;
  }
  return stem;
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
};

bool InitialiseLock(pthread_mutex_t* lock) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return false;
  bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
            pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
            pthread_mutex_init(lock, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  return ok;
}

// run/mutex made when missing and found to be the device user's alone, as the run folder is:
// looked at once per device (`again`: it went missing since), not at every open of a name, which
// programs do for each lock they take.
bool MutexFolderReady(const std::filesystem::path& folder, bool again) {
  static std::atomic<unsigned> checked{0};
  const unsigned generation = qor::device::RootGeneration();
  if (!again && checked.load() == generation) return true;
  qor::device::RunFolder();
  if (!qor::device::PrivateRunFolder(folder)) return false;
  checked.store(generation);
  return true;
}

// Objects of this process by device root and name, so that threads opening one name share
// recursion counts and ownership.
std::mutex g_openLock;
std::map<std::string, std::weak_ptr<NamedMutex>>& OpenMutexes() {
  static auto* open = new std::map<std::string, std::weak_ptr<NamedMutex>>;
  return *open;
}

}  // namespace

NamedMutex::NamedMutex(int refsFd, void* mapping)
    : refsFd_(refsFd), mapping_(mapping), lock_(static_cast<pthread_mutex_t*>(mapping)) {}

std::shared_ptr<NamedMutex> NamedMutex::Open(const std::u16string& name, bool* existed) {
  std::string key = qor::device::Root().string() + '\n' + qor::device::ToUtf8(name);
  std::lock_guard<std::mutex> guard(g_openLock);
  auto& table = OpenMutexes();
  if (auto it = table.find(key); it != table.end()) {
    if (auto mutex = it->second.lock()) {
      *existed = true;
      return mutex;
    }
    table.erase(it);
  }

  const auto folder = qor::device::Root() / "run" / "mutex";
  if (!MutexFolderReady(folder, false)) {
    Complain(name, "run/mutex is not a folder of this user");
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  std::string stem = (folder / FileStem(name)).string();
  // Only regular files of the device's user; a link, a FIFO or someone else's file is refused.
  FdCloser lockFile{qor::device::OpenRunFile(stem + ".mtx", O_RDWR | O_CREAT)};
  if (lockFile.fd < 0 && errno == ENOENT) {
    if (!MutexFolderReady(folder, true)) {
      Complain(name, "run/mutex is not a folder of this user");
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    lockFile.fd = qor::device::OpenRunFile(stem + ".mtx", O_RDWR | O_CREAT);
  }
  FdCloser refsFile{qor::device::OpenRunFile(stem + ".refs", O_RDWR | O_CREAT)};
  if (lockFile.fd < 0 || refsFile.fd < 0) {
    Complain(name, "its .mtx or .refs file is not a regular file of this user");
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  // Opening is serialised; a holder that stopped while opening costs a moment, not a wedge.
  if (!qor::device::LockRunFile(lockFile.fd, LOCK_EX, kOpenWaitMs)) {
    Complain(name, "its .mtx file stayed locked");
    SetLastError(ERROR_TIMEOUT);
    return nullptr;
  }
  struct Unlock {
    int fd;
    ~Unlock() { flock(fd, LOCK_UN); }
  } unlock{lockFile.fd};
  // Nobody else can be opening now. An exclusive refs lock means no process has the name open.
  // A process that is ending lets go of the lock's memory a moment before its refs lock: while
  // the name is held but names no memory, that moment is waited out.
  bool inUse = true;
  void* mapping = nullptr;
  for (int wait = 0; wait < kEndingWaitSteps; ++wait) {
    inUse = flock(refsFile.fd, LOCK_EX | LOCK_NB) != 0;
    if (!inUse || (mapping = qor::device::AttachRunBlock(lockFile.fd, kNameMagic)) != nullptr) break;
    usleep(kEndingWaitStepUs);
  }
  if (inUse) {
    if (!mapping) {
      // Those that have it open share a lock this file no longer names: a new one would not
      // exclude them.
      Complain(name, "it is open elsewhere but its .mtx file names no lock of this user");
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
  } else {
    mapping = qor::device::MakeRunBlock(lockFile.fd, kNameMagic);
    if (!mapping || !InitialiseLock(static_cast<pthread_mutex_t*>(mapping))) {
      qor::device::DetachRunBlock(mapping);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  // Holding the shared refs lock for as long as the object lives marks the name as open.
  while (flock(refsFile.fd, LOCK_SH) != 0 && errno == EINTR) {
  }

  auto mutex = std::make_shared<NamedMutex>(refsFile.fd, mapping);
  refsFile.fd = -1;
  table[key] = mutex;
  *existed = inUse;
  return mutex;
}

NamedMutex::~NamedMutex() {
  bool keepMapping = false;
  if (depth_ > 0) {
    // The last handle went away while a thread still owns the lock. Unlocking is only possible
    // from the owner; otherwise the mapping stays so the kernel can still hand the lock on
    // (robust list) when that thread ends.
    if (owner_ == GetCurrentThreadId())
      pthread_mutex_unlock(lock_);
    else
      keepMapping = true;
  }
  // The hold on the name goes first: an opener that still finds the name held finds its memory
  // too (it waits out only a process that is ending).
  close(refsFd_);
  if (!keepMapping) qor::device::DetachRunBlock(mapping_);
}

TakeResult NamedMutex::Adopt(DWORD threadId, int lockResult) {
  if (lockResult == EOWNERDEAD) pthread_mutex_consistent(lock_);
  owner_ = threadId;
  depth_ = 1;
  return lockResult == EOWNERDEAD ? TakeResult::kAbandoned : TakeResult::kTaken;
}

TakeResult NamedMutex::TryTake(DWORD threadId) {
  if (owner_ == threadId && depth_ > 0) {
    ++depth_;
    return TakeResult::kTaken;
  }
  int r = pthread_mutex_trylock(lock_);
  if (r != 0 && r != EOWNERDEAD) return TakeResult::kNotReady;
  return Adopt(threadId, r);
}

DWORD NamedMutex::Wait(DWORD threadId, DWORD milliseconds) {
  {
    auto lock = WaitLock();
    TakeResult r = TryTake(threadId);
    if (r != TakeResult::kNotReady) return r == TakeResult::kTaken ? WAIT_OBJECT_0 : WAIT_ABANDONED;
    if (milliseconds == 0) return WAIT_TIMEOUT;
  }
  int r;
  if (milliseconds == INFINITE) {
    do {
      r = pthread_mutex_lock(lock_);
    } while (r == EINTR);
  } else {
    timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    do {
      r = pthread_mutex_clocklock(lock_, CLOCK_MONOTONIC, &until);
    } while (r == EINTR);
  }
  if (r != 0 && r != EOWNERDEAD) return r == ETIMEDOUT ? WAIT_TIMEOUT : WAIT_FAILED;
  auto lock = WaitLock();
  return Adopt(threadId, r) == TakeResult::kTaken ? WAIT_OBJECT_0 : WAIT_ABANDONED;
}

bool NamedMutex::Release(DWORD threadId) {
  if (owner_ != threadId || depth_ == 0) return false;
  if (--depth_ == 0) {
    owner_ = 0;
    pthread_mutex_unlock(lock_);
  }
  return true;
}

}  // namespace qor::kernel
