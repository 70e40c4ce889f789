// Windows whose thread is terminated: they stop answering at once and the thread's message loop
// ends.
#include "temp_device.h"
#include "wait_until.h"

#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class ThreadEnd : public qor::test::DeviceTest {};

constexpr UINT kTriple = WM_USER + 40;

// Answers kTriple with three times wParam. For example, 5 gives 15 while the thread lives, and the
// same send must give 0 once it is terminated.
LRESULT CALLBACK TripleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTriple) return static_cast<LRESULT>(wParam * 3);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct LoopThread {
  // Written by the loop thread once its window exists, and polled by the test thread before it
  // sends anything.
  std::atomic<HWND> hwnd{nullptr};
  // Set only after GetMessageW returns zero and the loop is left.
  std::atomic<bool> loopEnded{false};
};

DWORD WINAPI RunLoop(LPVOID parameter) {
  auto* shared = static_cast<LoopThread*>(parameter);
  WNDCLASSW wc{};
  wc.lpfnWndProc = TripleProc;
  wc.lpszClassName = u"Terminable";
  RegisterClassW(&wc);
  shared->hwnd = CreateWindowExW(0, u"Terminable", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  shared->loopEnded = true;
  return 0;
}

TEST_F(ThreadEnd, ATerminatedThreadLeavesItsLoopAndItsWindowsStopAnswering) {
  // Shared ownership lets the last line keep this state alive if the loop thread never finishes
  // with it.
  auto shared = std::make_shared<LoopThread>();
  HANDLE thread = CreateThread(nullptr, 0, RunLoop, shared.get(), 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(qor::test::WaitUntil([&] { return shared->hwnd != nullptr; }));
  HWND hwnd = shared->hwnd;
  ASSERT_EQ(SendMessageW(hwnd, kTriple, 5, 0), 15);

  // The exit code 9 is what GetExitCodeThread must report further down.
  ASSERT_TRUE(TerminateThread(thread, 9));
  // Timing starts at termination. The checks up to the 500 ms bound must not wait on the dead
  // thread.
  const auto start = Clock::now();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(SendMessageW(hwnd, kTriple, 5, 0), 0);
  EXPECT_EQ(FindWindowW(u"Terminable", nullptr), nullptr);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 9u);
  // The thread runs on, but its message loop ends.
  const bool ended = qor::test::WaitUntil([&] { return shared->loopEnded.load(); });
  EXPECT_TRUE(ended);
  CloseHandle(thread);
  if (!ended) new std::shared_ptr<LoopThread>(shared);  // the thread still uses it: never freed
}

}  // namespace
