#include "shared_counters.h"

#include "device_state.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <random>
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
constexpr uint32_t kFirstHandle = 0x00100000;
constexpr uint32_t kBaseSpread = 0x3FF00000;  // leaves room for 2^29 windows below 2^31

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

// Each device starts its handles at a random even value, so that a process that moves to another
// device (each test makes its own) does not meet its old windows' values among the new device's.
static uint32_t RandomBase() {
  std::random_device random;
  uint32_t offset = static_cast<uint32_t>(random()) % kBaseSpread;
  return (kFirstHandle + offset) & ~1u;
}

uint32_t NextWindowHandle() {
  CounterBlock* block = Block();
  if (!block) return 0;
  std::atomic_ref<uint32_t> next(block->nextHandle);
  uint32_t current = next.load();
  if (current == 0) next.compare_exchange_strong(current, RandomBase());  // the first process sets it
  return next.fetch_add(2) + 2;
}

uint64_t NextZOrderStamp() {
  CounterBlock* block = Block();
  if (!block) return 0;
  return std::atomic_ref<uint64_t>(block->nextZ).fetch_add(1) + 1;
}

}  // namespace qor::window
