#include "registry/mapping_query.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace qor::registry {
namespace {

// The kernel's query of one mapping through an open /proc/<pid>/maps (Linux 6.11 on), as its
// interface header lays it out; older C library headers do not have it yet.
struct ProcMapQuery {
  uint64_t size;
  uint64_t queryFlags;
  uint64_t queryAddress;
  uint64_t vmaStart;
  uint64_t vmaEnd;
  uint64_t vmaFlags;
  uint64_t vmaPageSize;
  uint64_t vmaOffset;
  uint64_t inode;
  uint32_t deviceMajor;
  uint32_t deviceMinor;
  uint32_t vmaNameSize;
  uint32_t buildIdSize;
  uint64_t vmaNameAddress;
  uint64_t buildIdAddress;
};
static_assert(sizeof(ProcMapQuery) == 104);
constexpr unsigned long kProcMapQuery = _IOWR('f', 17, ProcMapQuery);
constexpr uint64_t kVmaReadable = 0x01;
constexpr uint64_t kVmaWritable = 0x02;

// The maps file stays open for the process's life. It names the process that opened it, so a
// child of fork must not use its parent's: the child drops it and opens its own when it asks.
std::atomic<int> g_maps{-1};
std::atomic<bool> g_unanswered{false};

void DropInheritedMaps() {
  const int fd = g_maps.exchange(-1);
  if (fd >= 0) close(fd);
}

int Maps() {
  int fd = g_maps.load(std::memory_order_acquire);
  if (fd >= 0) return fd;
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, DropInheritedMaps); });
  const int opened = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (opened < 0) return -1;
  int none = -1;
  if (g_maps.compare_exchange_strong(none, opened)) return opened;
  close(opened);  // another thread was first
  return none;
}

}  // namespace

MappingAnswer AskMapping(uintptr_t address, MappingFacts* facts) {
  if (g_unanswered.load(std::memory_order_relaxed)) return MappingAnswer::kUnanswered;
  const int maps = Maps();
  if (maps < 0) return MappingAnswer::kUnanswered;
  ProcMapQuery query;
  std::memset(&query, 0, sizeof query);
  query.size = sizeof query;
  query.queryAddress = address;  // no flags: the mapping that holds the address, or none
  if (ioctl(maps, kProcMapQuery, &query) != 0) {
    if (errno == ENOENT) return MappingAnswer::kNone;
    if (errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP) g_unanswered.store(true);
    return MappingAnswer::kUnanswered;
  }
  facts->begin = static_cast<uintptr_t>(query.vmaStart);
  facts->end = static_cast<uintptr_t>(query.vmaEnd);
  facts->readable = (query.vmaFlags & kVmaReadable) != 0;
  facts->writable = (query.vmaFlags & kVmaWritable) != 0;
  facts->fileBacked = query.inode != 0;
  return MappingAnswer::kFound;
}

}  // namespace qor::registry
