#include "transport_payload.h"

#include <mutex>

namespace qor::window {
namespace {

// Smaller blocks come and go through the allocator as any others.
constexpr size_t kSmallestKept = 64u << 10;
// What is kept at most, together: a few answers' worth, nothing like the 32 MiB ceiling.
constexpr size_t kKeptTotal = 8u << 20;

// Sizes are rounded up to a power of two, so that payloads of slightly different sizes share
// blocks; only the pages really written to are ever backed by memory.
size_t SizeClass(size_t bytes) {
  size_t size = kSmallestKept;
  while (size < bytes) size *= 2;
  return size;
}

struct KeptBlocks {
  std::mutex lock;
  std::vector<std::pair<size_t, void*>> blocks;
  size_t total = 0;
};

KeptBlocks& Kept() {
  static auto* kept = new KeptBlocks;  // used by threads that may outlive static destructors
  return *kept;
}

}  // namespace

void* TakePayloadBlock(size_t bytes) {
  if (bytes < kSmallestKept) return ::operator new(bytes);
  const size_t size = SizeClass(bytes);
  KeptBlocks& kept = Kept();
  {
    std::lock_guard<std::mutex> guard(kept.lock);
    for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
      if (it->first != size) continue;
      void* block = it->second;
      kept.total -= size;
      kept.blocks.erase(it);
      return block;
    }
  }
  return ::operator new(size);
}

void GivePayloadBlock(void* block, size_t bytes) {
  if (!block) return;
  if (bytes >= kSmallestKept) {
    const size_t size = SizeClass(bytes);
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.total + size <= kKeptTotal) {
      kept.blocks.emplace_back(size, block);
      kept.total += size;
      return;
    }
  }
  ::operator delete(block);
}

}  // namespace qor::window
