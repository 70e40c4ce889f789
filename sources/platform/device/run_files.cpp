#include <win/run_files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace qor::device {
namespace {

struct BlockName {
  uint32_t magic;
  int32_t segment;
  uint64_t tag;
};
static_assert(sizeof(BlockName) == kRunBlockNameBytes);

std::atomic_ref<uint64_t> Tag(void* block) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(static_cast<char*>(block) + kRunBlockUsable));
}

}  // namespace

int OpenRunFile(const std::filesystem::path& path, int flags) { return OpenRunFile(path.c_str(), flags); }

int OpenRunFile(const char* path, int flags) {
  const int fd = open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 0700) != 0)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool ReadRunFile(const std::filesystem::path& path, size_t most, std::string* bytes) {
  return ReadRunFile(path.c_str(), most, bytes);
}

bool ReadRunFile(const char* path, size_t most, std::string* bytes) {
  bytes->clear();
  const int fd = OpenRunFile(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[4096];
  int error = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    if (bytes->size() > most) {
      error = EFBIG;
      break;
    }
    // A regular file reads short only at its end: no further read is needed to be told so.
    if (static_cast<size_t>(n) < sizeof buffer) break;
  }
  close(fd);
  errno = error;
  return error == 0;
}

bool ReplaceRunFile(const std::filesystem::path& path, const void* bytes, size_t size) {
  auto temp = path;
  temp += ".tmp" + std::to_string(gettid());
  unlink(temp.c_str());  // left by an earlier thread of this id, or put there by someone else
  const int fd = OpenRunFile(temp, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return false;
  bool ok = write(fd, bytes, size) == static_cast<ssize_t>(size);
  close(fd);
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool PrivateRunFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

bool IsFixedSizeMemory(int fd) {
  constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW;
  const int seals = fcntl(fd, F_GET_SEALS);
  struct stat st {};
  return seals >= 0 && (seals & kFixedSize) == kFixedSize && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool LockRunFile(int fd, int operation, unsigned ms) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (unsigned pause = 50;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long waited = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= static_cast<long long>(ms)) return false;
    usleep(pause);
    if (pause < 2000) pause *= 2;
  }
}

void* AttachRunBlock(int nameFd, uint32_t magic) {
  BlockName name{};
  if (pread(nameFd, &name, sizeof name, 0) != static_cast<ssize_t>(sizeof name)) return nullptr;
  if (name.magic != magic || name.segment < 0 || name.tag == 0) return nullptr;
  shmid_ds about{};
  if (shmctl(name.segment, IPC_STAT, &about) != 0 || about.shm_segsz != kRunBlockBytes ||
      about.shm_perm.uid != geteuid() || about.shm_perm.cuid != geteuid() || (about.shm_perm.mode & 0777) != 0600)
    return nullptr;
  void* block = shmat(name.segment, nullptr, 0);
  if (block == reinterpret_cast<void*>(-1)) return nullptr;
  if (Tag(block).load() != name.tag) {
    shmdt(block);
    return nullptr;
  }
  return block;
}

void* MakeRunBlock(int nameFd, uint32_t magic) {
  const int segment = shmget(IPC_PRIVATE, kRunBlockBytes, IPC_CREAT | IPC_EXCL | 0600);
  if (segment < 0) return nullptr;
  void* block = shmat(segment, nullptr, 0);
  // Marked for removal at once: it lives while a process has it attached, and no longer.
  shmctl(segment, IPC_RMID, nullptr);
  if (block == reinterpret_cast<void*>(-1)) return nullptr;
  // From the kernel in one call: a std::random_device asks the processor which generator it has
  // each time one is made (cpuid, a trip to the hypervisor in a virtual machine), and a program's
  // start makes a block for each named mutex no running process holds.
  uint64_t tag = 0;
  while (tag == 0) {
    if (getrandom(&tag, sizeof tag, 0) != static_cast<ssize_t>(sizeof tag)) {
      std::random_device random;
      tag = (uint64_t{random()} << 32) | random();
    }
  }
  Tag(block).store(tag);
  const BlockName name{magic, segment, tag};
  if (pwrite(nameFd, &name, sizeof name, 0) != static_cast<ssize_t>(sizeof name)) {
    shmdt(block);
    return nullptr;
  }
  return block;
}

void DetachRunBlock(void* block) {
  if (block) shmdt(block);
}

namespace {

// A lock on the name file's first byte, held through the open file (not the process), so that
// the flock a caller takes on the whole file for its own purposes is a separate matter.
bool LockFirstByte(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &range) == 0;
}

long long MsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

void* ShareRunBlock(int nameFd, uint32_t magic, unsigned ms, RunBlockShare* how, void (*onMade)(void*, int)) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool usedElsewhere = false;
  for (unsigned pause = 50;;) {
    if (LockFirstByte(nameFd, F_WRLCK)) {
      // Nobody else holds the file, so nobody uses a block it names: one is made if need be.
      void* block = AttachRunBlock(nameFd, magic);
      *how = RunBlockShare::kJoined;
      if (!block && (block = MakeRunBlock(nameFd, magic)) != nullptr) {
        *how = RunBlockShare::kMade;
        if (onMade) onMade(block, nameFd);
      }
      // Turned into the read lock held while the block is used (at once: no other process
      // sees the file unheld in between).
      LockFirstByte(nameFd, F_RDLCK);
      if (!block) *how = RunBlockShare::kUnavailable;
      return block;
    }
    if (LockFirstByte(nameFd, F_RDLCK)) {
      if (void* block = AttachRunBlock(nameFd, magic)) {
        *how = RunBlockShare::kJoined;
        return block;
      }
      // Others hold the file, and it names nothing: damaged, unless a maker is about to write.
      usedElsewhere = true;
      LockFirstByte(nameFd, F_UNLCK);
    }
    if (MsSince(start) >= static_cast<long long>(ms)) break;
    usleep(pause);
    if (pause < 2000) pause *= 2;
  }
  *how = usedElsewhere ? RunBlockShare::kDamaged : RunBlockShare::kUnavailable;
  return nullptr;
}

}  // namespace qor::device
