// Window and thread timers: delivery, low priority, coalescing, timer procedures, killing.
#include "temp_device.h"
#include "test_window.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using qor::test::PumpUntil;
using qor::test::TestWindow;

class Timers : public qor::test::DeviceTest {};

int g_procCalls = 0;
UINT_PTR g_procId = 0;
void CALLBACK CountingProc(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) ++g_procCalls;
  g_procId = id;
}

TEST_F(Timers, WindowTimerRepeatsUntilKilled) {
  int ticks = 0;
  TestWindow window(u"Ticking", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_TIMER && w == 7) ++ticks;
    return std::nullopt;
  });
  EXPECT_EQ(SetTimer(window.hwnd(), 7, 20, nullptr), 7u);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  EXPECT_TRUE(KillTimer(window.hwnd(), 7));
  EXPECT_FALSE(KillTimer(window.hwnd(), 7)) << "already gone";
  int after = ticks;
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(ticks, after);
}

TEST_F(Timers, TimerMessagesAreLowPriorityAndCoalesced) {
  TestWindow window(u"Busy");
  SetTimer(window.hwnd(), 1, 50, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // many intervals pass unserved
  PostMessageW(window.hwnd(), WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER)) << "posted messages come before timers";
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "missed intervals give one WM_TIMER";
}

TEST_F(Timers, TimerProcedureRunsFromDispatchAndThreadTimersGetTheirOwnIds) {
  g_procCalls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 15, CountingProc);
  ASSERT_NE(id, 0u);
  UINT_PTR second = SetTimer(nullptr, 0, 15, CountingProc);
  EXPECT_NE(second, id);
  KillTimer(nullptr, second);
  EXPECT_TRUE(PumpUntil([] { return g_procCalls >= 2; }));
  EXPECT_EQ(g_procId, id);
  EXPECT_EQ(SetTimer(nullptr, id, 15, CountingProc), id) << "the caller's own timer is replaced";
  EXPECT_TRUE(KillTimer(nullptr, id));

  // A WM_TIMER taken before its timer was killed calls nothing when dispatched.
  TestWindow window(u"Late");
  SetTimer(window.hwnd(), 3, 10, CountingProc);
  MSG msg;
  ASSERT_TRUE(PumpUntil([&] { return PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != 0; }));
  KillTimer(window.hwnd(), 3);
  int before = g_procCalls;
  DispatchMessageW(&msg);
  EXPECT_EQ(g_procCalls, before);
}

// The clock timers are due by: CLOCK_MONOTONIC in whole milliseconds.
uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// A home screen's poll and its clock item's tick, both every two seconds: when the clock's
// handling takes long (it repaints once a minute), the other, taken after it, must stay due with
// it, or the thread wakes twice per period from then on.
TEST_F(Timers, TimersDueTogetherStayTogetherThoughTheFirstOnesHandlingTakesLong) {
  constexpr UINT_PTR kSlow = 1, kOther = 2;
  constexpr UINT kInterval = 200;
  int slowTicks = 0, otherTicks = 0;
  TestWindow window(u"TwoTimers", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_TIMER) return std::nullopt;
    if (w == kSlow && ++slowTicks == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a repaint
    if (w == kOther) ++otherTicks;
    return 0;
  });
  // Both set within one millisecond, so that both fall due at the same moment.
  for (;;) {
    const uint64_t before = MonotonicMs();
    SetTimer(window.hwnd(), kSlow, kInterval, nullptr);
    SetTimer(window.hwnd(), kOther, kInterval, nullptr);
    if (MonotonicMs() == before) break;
  }
  MSG msg;
  while ((slowTicks < 1 || otherTicks < 1) && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  ASSERT_EQ(slowTicks, 1);
  ASSERT_EQ(otherTicks, 1);

  // The next period: the first of the two wakes the thread, and the other is due with it.
  while (slowTicks + otherTicks < 3 && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
      << "the second timer fell due as much later as the first one's handling took";
  EXPECT_EQ(msg.wParam, slowTicks == 2 ? kOther : kSlow);
  KillTimer(window.hwnd(), kSlow);
  KillTimer(window.hwnd(), kOther);
}

TEST_F(Timers, DestroyingAWindowEndsItsTimers) {
  TestWindow window(u"Doomed");
  SetTimer(window.hwnd(), 5, 10, nullptr);
  HWND hwnd = window.hwnd();
  DestroyWindow(hwnd);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(hwnd, 5));
  EXPECT_EQ(SetTimer(hwnd, 5, 10, nullptr), 0u);
}

}  // namespace
