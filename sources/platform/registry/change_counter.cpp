#include "change_counter.h"

#include <win/device.h>
#include <win/run_files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace qor::registry {

struct ChangeCounter::Block {
  std::atomic<uint64_t> begun;
  std::atomic<uint64_t> done;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the counts are shared between processes");

namespace {

constexpr uint32_t kNameMagic = 0x31435251;  // "QRC1"
constexpr unsigned kShareWaitMs = 1000;
// Writers hold the run file shared from before their begun count to after their done count, so
// a reader that has it alone knows that counts which disagree were left by a write that ended
// without its count. A writer waits this long for such a reader (who holds it for a few
// instructions) before it counts without the lock: the counts then may disagree the other way,
// which only sends readers to the database until a reader settles them again.
constexpr unsigned kWriterWaitMs = 100;

}  // namespace

std::unique_ptr<ChangeCounter> ChangeCounter::Open() {
  static_assert(sizeof(Block) == 16 && sizeof(Block) <= qor::device::kRunBlockUsable);
  const int fd = qor::device::OpenRunFile(qor::device::RunFolder() / "registry-changes", O_RDWR | O_CREAT);
  if (fd < 0) {
    std::fprintf(stderr, "registry: run/registry-changes can't be opened (no run folder, or not a regular file of "
                         "this user); changes are asked of the database\n");
    return nullptr;
  }
  qor::device::RunBlockShare how;
  void* block = qor::device::ShareRunBlock(fd, kNameMagic, kShareWaitMs, &how, nullptr);
  if (!block) {
    close(fd);
    // A new block would split the device: this process's writes would move counts the others
    // never look at. Its writes are then seen by the others' periodic look at the database.
    std::fprintf(stderr, "registry: %s; changes are asked of the database\n",
                 how == qor::device::RunBlockShare::kDamaged
                     ? "run/registry-changes is damaged while programs of the device use it"
                     : "no change counter could be had");
    return nullptr;
  }
  // The file stays open while the counter is used: it tells others the block is in use.
  return std::unique_ptr<ChangeCounter>(new ChangeCounter(fd, static_cast<Block*>(block)));
}

ChangeCounter::~ChangeCounter() {
  qor::device::DetachRunBlock(block_);
  close(nameFd_);
}

ChangeCounter::Write::Write(ChangeCounter* counter) : counter_(counter) {
  if (!counter_) return;
  locked_ = qor::device::LockRunFile(counter_->nameFd_, LOCK_SH, kWriterWaitMs);
  counter_->block_->begun.fetch_add(1);
}

ChangeCounter::Write::~Write() {
  if (!counter_) return;
  counter_->block_->done.fetch_add(1);
  if (locked_) flock(counter_->nameFd_, LOCK_UN);
}

bool ChangeCounter::Settled(uint64_t* done) {
  // Done first: a write counted in it is counted in the later read of begun too, so counts that
  // agree mean that no write which began by then was still short of its done count: all that
  // was committed is counted, and whatever commits later moves the done count on.
  uint64_t finished = block_->done.load();
  uint64_t started = block_->begun.load();
  if (finished == started) {
    *done = finished;
    return true;
  }
  if (flock(nameFd_, LOCK_EX | LOCK_NB) != 0) return false;
  finished = block_->done.load();
  started = block_->begun.load();
  if (finished == started) {  // the write ended meanwhile
    flock(nameFd_, LOCK_UN);
    *done = finished;
    return true;
  }
  // Above both, so that no reader can have seen this count settled before.
  const uint64_t settled = std::max(finished, started) + 1;
  block_->begun.store(settled);
  block_->done.store(settled);
  flock(nameFd_, LOCK_UN);
  *done = settled;
  return true;
}

}  // namespace qor::registry
