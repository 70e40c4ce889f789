// What the listener holds for frames whose bytes have not all arrived yet. A peer may announce a
// large WM_COPYDATA and stop halfway: what it sent so far is kept for it. Held in total and by
// each peer process within a bound; a frame that would pass it first cuts off the frames that
// stalled longest (their connections end), so peers that stop halfway cost one bounded share and
// a sender that keeps sending is never the one cut off. The listener and a window thread reading
// its own connection (listener.cpp) hold shares of one budget at once.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qor::window {

class PayloadBudget;

// One connection's part of the budget.
class PayloadShare {
 public:
  PayloadShare(std::shared_ptr<PayloadBudget> budget, pid_t peer);
  ~PayloadShare();
  PayloadShare(const PayloadShare&) = delete;
  PayloadShare& operator=(const PayloadShare&) = delete;

  // Holds `bytes` for the frame under way (0 once it is whole). False when that is more than the
  // bounds allow even after cutting off the others that may be: this connection must then end.
  bool Hold(size_t bytes);
  // Bytes of the frame under way arrived: it has not stalled.
  void Progressed(uint64_t nowMs) { lastProgress_.store(nowMs, std::memory_order_relaxed); }
  // Another connection needed the room: this one must end.
  bool CutOff() const { return cutOff_.load(std::memory_order_acquire); }
  pid_t Peer() const { return peer_; }

 private:
  friend class PayloadBudget;
  std::shared_ptr<PayloadBudget> budget_;
  pid_t peer_;
  size_t held_ = 0;  // under the budget's lock
  std::atomic<uint64_t> lastProgress_{0};
  std::atomic<bool> cutOff_{false};
};

class PayloadBudget {
 public:
  PayloadBudget(size_t mostInAll, size_t mostPerPeer) : mostInAll_(mostInAll), mostPerPeer_(mostPerPeer) {}
  size_t Held() const {
    std::lock_guard<std::mutex> guard(lock_);
    return total_;
  }

 private:
  friend class PayloadShare;
  bool Hold(PayloadShare& share, size_t bytes);
  // Cuts off the share, other than `keep`, whose frame stalled longest (of `peer` only, unless
  // it is 0); false when there is none to cut off.
  bool CutOffStalledOne(const PayloadShare& keep, pid_t peer);
  size_t HeldBy(pid_t peer) const;
  void Forget(PayloadShare& share);

  mutable std::mutex lock_;
  size_t mostInAll_;
  size_t mostPerPeer_;
  size_t total_ = 0;
  std::vector<PayloadShare*> shares_;
};

}  // namespace qor::window
