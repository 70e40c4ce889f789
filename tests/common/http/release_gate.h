// Holds a server route's answer until the test lets it go (or a time limit passes).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qor::test {

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void WaitOpen(int ms = 20000) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace qor::test
