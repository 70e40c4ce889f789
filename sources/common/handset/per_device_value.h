// A fact computed once and kept while the program runs on one device. A program's device never
// changes, so this is "computed once"; a test process that moves to a fresh device computes the
// fact again for it instead of keeping the previous device's answer.
#pragma once

#include <win/device.h>

#include <mutex>

template <class T>
class CPerDeviceValue {
 public:
  // The kept value, computed by `compute` on first use for the current device. When `compute`
  // returns false, nothing is kept and the next call tries again.
  template <class F>
  T Get(F compute) {
    std::lock_guard<std::mutex> guard(m_lock);
    const unsigned generation = qor::device::RootGeneration();
    if (!m_valid || m_generation != generation) {
      T value{};
      if (!compute(&value)) return value;
      m_value = value;
      m_valid = true;
      m_generation = generation;
    }
    return m_value;
  }

 private:
  std::mutex m_lock;
  T m_value{};
  bool m_valid = false;
  unsigned m_generation = 0;
};
