// How the processes of a device learn cheaply that its registry changed: two counts in a run
// block (see <win/run_files.h>) that "run/registry-changes" names, moved by every write of every
// process of the device. A write counts itself begun before its commit and done after it; while
// the two counts agree no write stands between its commit and its count, so a reader that saw
// them agree and then reads keys holds at least what that count says, and every later commit
// moves the done count past it.
//
// Block layout (offsets in bytes, little-endian, 8-byte aligned):
//   0  u64 begun   writes that reached their commit
//   8  u64 done    of those, the ones whose commit has returned
//
// Anything running as the device's user can write the block: its counts only ever make a reader
// read again or ask the database itself, never size or address anything.
#pragma once

#include <cstdint>
#include <memory>

namespace qor::registry {

class ChangeCounter {
 public:
  // The current device's counter, shared with its other processes; null when none can be had
  // (the run file is not a regular file of this user, it no longer names the block the device's
  // processes use, or no shared memory could be had).
  static std::unique_ptr<ChangeCounter> Open();
  ~ChangeCounter();
  ChangeCounter(const ChangeCounter&) = delete;
  ChangeCounter& operator=(const ChangeCounter&) = delete;

  // One write, counted begun when made (before its commit) and done when it ends (after the
  // commit has returned, whether it succeeded or not). A null counter counts nothing.
  class Write {
   public:
    explicit Write(ChangeCounter* counter);
    ~Write();
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;

   private:
    ChangeCounter* counter_;
    bool locked_ = false;
  };

  // The done count while the counts agree. When they don't and no process is inside a write,
  // the write that never ended (its process died between its commit and its count) is written
  // off: both counts move to one above either, and that is the answer. False while a write is
  // under way.
  bool Settled(uint64_t* done);

 private:
  struct Block;
  ChangeCounter(int nameFd, Block* block) : nameFd_(nameFd), block_(block) {}

  int nameFd_;
  Block* block_;
};

}  // namespace qor::registry
