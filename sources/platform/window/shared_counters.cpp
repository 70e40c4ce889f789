#include "shared_counters.h"

#include "device_state.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::window {
namespace {

struct CounterBlock {
  uint32_t nextHandle;
  uint32_t reserved;
  uint64_t nextZ;
};

constexpr size_t kMapBytes = 4096;
constexpr uint32_t kFirstHandle = 0x00020000;

struct Mapping {
  unsigned generation = 0;
  CounterBlock* block = nullptr;
};

std::mutex g_lock;
Mapping g_mapping;

CounterBlock* Block() {
  std::lock_guard<std::mutex> guard(g_lock);
  unsigned generation = CurrentGeneration();
  if (g_mapping.block && g_mapping.generation == generation) return g_mapping.block;
  if (g_mapping.block) munmap(g_mapping.block, kMapBytes);
  g_mapping.block = nullptr;
  auto path = RunPath("window-counters");
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // Growing to the same size is harmless when several processes race here; new bytes read 0.
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(kMapBytes)) {
    if (ftruncate(fd, kMapBytes) != 0) {
      close(fd);
      return nullptr;
    }
  }
  void* p = mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return nullptr;
  g_mapping.block = static_cast<CounterBlock*>(p);
  g_mapping.generation = generation;
  return g_mapping.block;
}

}  // namespace

uint32_t NextWindowHandle() {
  CounterBlock* block = Block();
  if (!block) return 0;
  uint32_t n = std::atomic_ref<uint32_t>(block->nextHandle).fetch_add(1) + 1;
  return kFirstHandle + 2 * n;
}

uint64_t NextZOrderStamp() {
  CounterBlock* block = Block();
  if (!block) return 0;
  return std::atomic_ref<uint64_t>(block->nextZ).fetch_add(1) + 1;
}

}  // namespace qor::window
