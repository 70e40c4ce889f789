// One value at a time handed from a callback's thread to the benchmark's thread, which waits
// for it: the end of a download, the answer of a request.
#pragma once

#include <condition_variable>
#include <mutex>

template <typename T>
class Handover {
 public:
  void Give(T value) {
    std::lock_guard<std::mutex> guard(lock_);
    value_ = value;
    given_ = true;
    changed_.notify_all();
  }

  T Take() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return given_; });
    given_ = false;
    return value_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool given_ = false;
  T value_{};
};
