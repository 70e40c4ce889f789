// Every test of this binary gets a deadline of its own. A broken wait shows itself by never
// returning: without a deadline the test would hang until the runner's limit and say nothing of
// where. Past the deadline the test's name is written out and the binary ends with a failure.
// The watch uses the standard library's own waits, never the ones under test.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Far beyond what any test here takes on a loaded machine (a few seconds at most), far below
// the runner's limit of 300 s.
constexpr auto kDeadline = std::chrono::seconds(60);

// The watch's state outlives the listener (which the test framework deletes at exit while the
// watching thread still waits): made once, never freed.
struct Watch {
  std::mutex lock;
  std::condition_variable changed;
  std::string name;
  std::chrono::steady_clock::time_point until;
  bool running = false;

  [[noreturn]] void Run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      changed.wait(guard, [this] { return running; });
      const auto deadline = until;
      if (changed.wait_until(guard, deadline, [&] { return !running || until != deadline; })) continue;
      std::fprintf(stderr,
                   "\n%s is still running after %lld s: a wait in it never returned (a lost wake-up, or a "
                   "wait that missed its object's change)\n",
                   name.c_str(), static_cast<long long>(kDeadline.count()));
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
};

class HangDeadline : public ::testing::EmptyTestEventListener {
 public:
  HangDeadline() : watch_(*new Watch) { std::thread([w = &watch_] { w->Run(); }).detach(); }

  void OnTestStart(const ::testing::TestInfo& test) override {
    std::lock_guard<std::mutex> guard(watch_.lock);
    watch_.name = std::string(test.test_suite_name()) + "." + test.name();
    watch_.until = std::chrono::steady_clock::now() + kDeadline;
    watch_.running = true;
    watch_.changed.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> guard(watch_.lock);
    watch_.running = false;
    watch_.changed.notify_all();
  }

 private:
  Watch& watch_;
};

// Registered before the tests run (the listener list owns it).
const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new HangDeadline);
  return true;
}();

}  // namespace
