/*
 * Keeps one budget's accounting: each share registers itself in the budget's list under its lock
 * when built and removes itself, giving back what it held, when destroyed. Hold raises or lowers a
 * share's held bytes, first cutting off the other shares whose frames progressed least recently
 * until the per-peer and overall bounds both fit.
 */
#include "payload_budget.h"

#include <algorithm>

namespace qor::window {

PayloadShare::PayloadShare(std::shared_ptr<PayloadBudget> budget, pid_t peer)
    : budget_(std::move(budget)), peer_(peer) {
  std::lock_guard<std::mutex> guard(budget_->lock_);
  budget_->shares_.push_back(this);
}

PayloadShare::~PayloadShare() { budget_->Forget(*this); }

bool PayloadShare::Hold(size_t bytes) { return budget_->Hold(*this, bytes); }

void PayloadBudget::Forget(PayloadShare& share) {
  std::lock_guard<std::mutex> guard(lock_);
  total_ -= share.held_;
  share.held_ = 0;
  shares_.erase(std::remove(shares_.begin(), shares_.end(), &share), shares_.end());
}

// Called only from Hold, which already holds lock_.
size_t PayloadBudget::HeldBy(pid_t peer) const {
  size_t held = 0;
  for (const PayloadShare* share : shares_)
    if (share->peer_ == peer) held += share->held_;
  return held;
}

bool PayloadBudget::CutOffStalledOne(const PayloadShare& keep, pid_t peer) {
  PayloadShare* stalled = nullptr;
  for (PayloadShare* share : shares_) {
    // A share that holds nothing or was already cut off frees nothing; peer 0 means any peer.
    if (share == &keep || share->held_ == 0 || share->cutOff_ || (peer && share->peer_ != peer)) continue;
    if (!stalled || share->lastProgress_.load(std::memory_order_relaxed) <
                        stalled->lastProgress_.load(std::memory_order_relaxed))
      stalled = share;
  }
  if (!stalled) return false;
  // Given back now: its connection ends before the listener reads anything else.
  stalled->cutOff_.store(true, std::memory_order_release);
  total_ -= stalled->held_;
  stalled->held_ = 0;
  return true;
}

bool PayloadBudget::Hold(PayloadShare& share, size_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (share.CutOff()) return false;
  // Shrinking or keeping the amount never cuts anyone off.
  if (bytes > share.held_) {
    const size_t more = bytes - share.held_;
    // E.g. per-peer bound 10, this peer's shares hold 8, 5 more wanted: 13 > 10, so its
    // longest-stalled share goes.
    while (HeldBy(share.peer_) + more > mostPerPeer_)
      if (!CutOffStalledOne(share, share.peer_)) return false;
    while (total_ + more > mostInAll_)
      if (!CutOffStalledOne(share, 0)) return false;
  }
  total_ = total_ - share.held_ + bytes;
  share.held_ = bytes;
  return true;
}

}  // namespace qor::window
