// Focus, enabling, input in this process: where keys and taps go, what the queue says about
// them, waiting for input, and the small per-window facilities (properties, deferred moves).
#include "temp_device.h"
#include "test_window.h"

#include <windows.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>
#include <vector>

namespace {

using qor::screen_link::DeliverKey;
using qor::screen_link::DeliverPen;
using qor::screen_link::PenAction;
using qor::test::TestWindow;

struct Event {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  bool operator==(const Event&) const = default;
};

struct PenEvent {
  HWND hwnd;
  UINT message;
  LPARAM at;
  bool operator==(const PenEvent&) const = default;
};

void PrintTo(const PenEvent& e, std::ostream* out) {
  *out << e.hwnd << (e.message == WM_LBUTTONDOWN ? " down " : e.message == WM_LBUTTONUP ? " up " : " move ")
       << static_cast<short>(LOWORD(e.at)) << "," << static_cast<short>(HIWORD(e.at));
}

class FocusInput : public qor::test::DeviceTest {
 protected:
  TestWindow::Handler Recorder() {
    return [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_KEYDOWN || message == WM_CHAR ||
          message == WM_ENABLE || message == WM_LBUTTONDOWN)
        events_.push_back(Event{hwnd, message, message == WM_SETFOCUS || message == WM_KILLFOCUS ? 0 : wParam});
      return std::nullopt;
    };
  }
  static void RunQueue() {
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  std::vector<Event> events_;
};

TEST_F(FocusInput, FocusMovesWithItsMessagesAndKeysFollowIt) {
  TestWindow top(u"FocusTop", Recorder(), WS_POPUP | WS_VISIBLE);
  TestWindow a(u"FocusA", Recorder(), WS_CHILD | WS_VISIBLE, top.hwnd());
  TestWindow b(u"FocusB", Recorder(), WS_CHILD | WS_VISIBLE, top.hwnd());
  RunQueue();
  EXPECT_EQ(GetForegroundWindow(), top.hwnd());
  EXPECT_EQ(GetFocus(), top.hwnd()) << "activation focused the window";
  events_.clear();
  EXPECT_EQ(SetFocus(a.hwnd()), top.hwnd());
  EXPECT_EQ(SetFocus(b.hwnd()), a.hwnd());
  EXPECT_EQ(events_, (std::vector<Event>{{top.hwnd(), WM_KILLFOCUS, 0}, {a.hwnd(), WM_SETFOCUS, 0},
                                         {a.hwnd(), WM_KILLFOCUS, 0}, {b.hwnd(), WM_SETFOCUS, 0}}));
  events_.clear();
  EXPECT_TRUE(DeliverKey(VK_RETURN, true, 42));
  EXPECT_TRUE(DeliverKey(VK_RETURN, false, 43));
  RunQueue();
  EXPECT_EQ(events_, (std::vector<Event>{{b.hwnd(), WM_KEYDOWN, VK_RETURN}, {b.hwnd(), WM_CHAR, u'\r'}}));
  EXPECT_EQ(GetMessageTime(), 43);
}

// A press whose window goes away leaves its release with no window to go to; the key is up all
// the same, and the next press is a new press (bit 30 clear), not a repeat of the held key.
TEST_F(FocusInput, AReleaseWithNoWindowStillLiftsTheKey) {
  std::vector<LPARAM> presses;
  auto record = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_KEYDOWN) presses.push_back(lParam);
    return std::nullopt;
  };
  {
    TestWindow first(u"KeyFirst", record, WS_POPUP | WS_VISIBLE);
    RunQueue();
    EXPECT_TRUE(DeliverKey(VK_F1, true, 1));
    RunQueue();
  }
  RunQueue();
  ASSERT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(DeliverKey(VK_F1, false, 2)) << "no window takes it";
  EXPECT_EQ(GetAsyncKeyState(VK_F1), 0);
  TestWindow second(u"KeySecond", record, WS_POPUP | WS_VISIBLE);
  RunQueue();
  EXPECT_TRUE(DeliverKey(VK_F1, true, 3));
  RunQueue();
  DeliverKey(VK_F1, false, 4);
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[1] & (1 << 30), 0) << "the second press is not a repeat";
}

TEST_F(FocusInput, ADisabledWindowTakesNoInput) {
  TestWindow top(u"EnableTop", Recorder(), WS_POPUP | WS_VISIBLE);
  MoveWindow(top.hwnd(), 0, 0, 100, 100, FALSE);
  TestWindow child(u"EnableChild", Recorder(), WS_CHILD | WS_VISIBLE, top.hwnd());
  MoveWindow(child.hwnd(), 0, 0, 50, 50, FALSE);
  RunQueue();
  events_.clear();
  EXPECT_FALSE(EnableWindow(child.hwnd(), FALSE)) << "it was enabled";
  EXPECT_FALSE(IsWindowEnabled(child.hwnd()));
  EXPECT_TRUE(DeliverPen(POINT{10, 10}, PenAction::Down, 1));
  RunQueue();
  EXPECT_EQ(events_, (std::vector<Event>{{child.hwnd(), WM_ENABLE, FALSE}, {top.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON}}))
      << "the tap passes the disabled child to its parent";
  EXPECT_TRUE(EnableWindow(child.hwnd(), TRUE));
  EnableWindow(top.hwnd(), FALSE);
  EXPECT_FALSE(DeliverPen(POINT{60, 60}, PenAction::Down, 2)) << "a disabled top-level window takes nothing";
}

TEST_F(FocusInput, PenMessagesCarryTheirTimeAndScreenPoint) {
  TestWindow top(u"PenTime", Recorder(), WS_POPUP | WS_VISIBLE);
  MoveWindow(top.hwnd(), 100, 200, 50, 50, FALSE);
  RunQueue();
  ASSERT_TRUE(DeliverPen(POINT{110, 220}, PenAction::Down, 777));
  EXPECT_EQ(GetQueueStatus(QS_INPUT), static_cast<DWORD>(MAKELONG(QS_MOUSEBUTTON, QS_MOUSEBUTTON)));
  EXPECT_EQ(HIWORD(GetQueueStatus(QS_INPUT)), QS_MOUSEBUTTON) << "still waiting, no longer new";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT{WM_LBUTTONDOWN});
  EXPECT_EQ(msg.lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(msg.wParam, WPARAM{MK_LBUTTON});
  EXPECT_EQ(msg.time, 777u);
  EXPECT_EQ(GetMessageTime(), 777);
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(110, 220)));
  EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "the pen is down";
  DeliverPen(POINT{110, 220}, PenAction::Up, 778);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

// A press and its lift are one tap, of the window that took the press: the moves and the lift
// follow that window when the pen leaves it (in its client coordinates), and never reach the
// window the pen is lifted over. When the pressed window is gone, hidden or disabled before the
// lift (a menu that a press beside it closed), no window gets the rest of the press, and the pen
// is up all the same.
TEST_F(FocusInput, ThePensMovesAndLiftBelongToTheWindowThatTookThePress) {
  std::vector<PenEvent> pen;
  auto record = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP)
      pen.push_back(PenEvent{hwnd, message, lParam});
    return std::nullopt;
  };
  enum class Before { Nothing, Destroyed, Hidden, Disabled };
  for (const Before before : {Before::Nothing, Before::Destroyed, Before::Hidden, Before::Disabled}) {
    SCOPED_TRACE(static_cast<int>(before));
    TestWindow under(u"PenUnder", record, WS_POPUP | WS_VISIBLE);
    MoveWindow(under.hwnd(), 0, 0, 200, 200, FALSE);
    TestWindow pressed(u"PenPressed", record, WS_POPUP | WS_VISIBLE);
    MoveWindow(pressed.hwnd(), 100, 100, 50, 50, FALSE);
    const HWND a = pressed.hwnd(), b = under.hwnd();
    RunQueue();
    pen.clear();
    ASSERT_TRUE(DeliverPen(POINT{110, 120}, PenAction::Down, 1));
    RunQueue();
    if (before == Before::Destroyed) DestroyWindow(a);
    if (before == Before::Hidden) ShowWindow(a, SW_HIDE);
    if (before == Before::Disabled) EnableWindow(a, FALSE);
    EXPECT_TRUE(DeliverPen(POINT{40, 30}, PenAction::Move, 2));
    EXPECT_TRUE(DeliverPen(POINT{40, 30}, PenAction::Up, 3)) << "the pen's lift is taken, by no window";
    RunQueue();
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "the pen is still down";
    std::vector<PenEvent> expected{{a, WM_LBUTTONDOWN, MAKELPARAM(10, 20)}};
    if (before == Before::Nothing) {
      expected.push_back({a, WM_MOUSEMOVE, MAKELPARAM(static_cast<WORD>(-60), static_cast<WORD>(-70))});
      expected.push_back({a, WM_LBUTTONUP, MAKELPARAM(static_cast<WORD>(-60), static_cast<WORD>(-70))});
    }
    EXPECT_EQ(pen, expected) << "a window got a move or a lift whose press went elsewhere";
    // The next press starts afresh where it lands.
    pen.clear();
    ASSERT_TRUE(DeliverPen(POINT{40, 30}, PenAction::Down, 4));
    ASSERT_TRUE(DeliverPen(POINT{40, 30}, PenAction::Up, 5));
    RunQueue();
    EXPECT_EQ(pen, (std::vector<PenEvent>{{b, WM_LBUTTONDOWN, MAKELPARAM(40, 30)}, {b, WM_LBUTTONUP, MAKELPARAM(40, 30)}}));
  }
}

// A window that its own press moves (a button whose focus lowered the input panel, its page laid
// out again and scrolled down) takes the moves and the lift of that press where the pen pressed
// it, whether it took the capture or not: the lift is a tap of the button, as it would have been
// had it been routed before the button's thread handled the press.
TEST_F(FocusInput, AWindowMovedByItsOwnPressTakesTheLiftWhereThePressWas) {
  for (const bool captures : {false, true}) {
    SCOPED_TRACE(captures ? "the window took the capture" : "no capture");
    std::vector<PenEvent> pen;
    auto record = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP)
        pen.push_back(PenEvent{hwnd, message, lParam});
      if (message == WM_LBUTTONDOWN) {
        if (captures) SetCapture(hwnd);
        MoveWindow(hwnd, 100, 123, 50, 15, FALSE);  // 23 pixels down, as far as the page went
      }
      return std::nullopt;
    };
    TestWindow page(u"PenPage", {}, WS_POPUP | WS_VISIBLE);
    MoveWindow(page.hwnd(), 0, 0, 200, 200, FALSE);
    TestWindow button(u"PenButton", record, WS_CHILD | WS_VISIBLE, page.hwnd());
    MoveWindow(button.hwnd(), 100, 100, 50, 15, FALSE);
    const HWND a = button.hwnd();
    RunQueue();
    ASSERT_TRUE(DeliverPen(POINT{110, 107}, PenAction::Down, 1));
    RunQueue();  // the press handled: the window has moved before the pen goes on
    RECT moved{};
    GetWindowRect(a, &moved);
    ASSERT_EQ(moved.top, 123);
    EXPECT_TRUE(DeliverPen(POINT{112, 107}, PenAction::Move, 2));
    EXPECT_TRUE(DeliverPen(POINT{112, 107}, PenAction::Up, 3));
    RunQueue();
    ReleaseCapture();
    EXPECT_EQ(pen, (std::vector<PenEvent>{{a, WM_LBUTTONDOWN, MAKELPARAM(10, 7)},
                                          {a, WM_MOUSEMOVE, MAKELPARAM(12, 7)},
                                          {a, WM_LBUTTONUP, MAKELPARAM(12, 7)}}));
  }
}

TEST_F(FocusInput, WaitingForInputWakesOnATapAndTimesOutWithout) {
  TestWindow top(u"WaitInput", Recorder(), WS_POPUP | WS_VISIBLE);
  MoveWindow(top.hwnd(), 0, 0, 50, 50, FALSE);
  RunQueue();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_INPUT), DWORD{WAIT_TIMEOUT});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));

  PostMessageW(top.hwnd(), WM_USER, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_INPUT), DWORD{WAIT_TIMEOUT})
      << "a posted message is not input";
  std::thread screen([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    DeliverPen(POINT{5, 5}, PenAction::Down, 3);
  });
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_INPUT), DWORD{WAIT_OBJECT_0});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  screen.join();

  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, 0), DWORD{WAIT_OBJECT_0}) << "the handle first";
  CloseHandle(event);
}

TEST_F(FocusInput, PropertiesBelongToTheirWindow) {
  TestWindow w(u"Props", {}, WS_POPUP);
  int value = 5;
  EXPECT_TRUE(SetPropW(w.hwnd(), u"OldProc", &value));
  EXPECT_EQ(GetPropW(w.hwnd(), u"OldProc"), &value);
  EXPECT_EQ(GetPropW(w.hwnd(), u"oldproc"), nullptr);
  EXPECT_TRUE(SetPropW(w.hwnd(), MAKEINTRESOURCE(7), &value));
  EXPECT_EQ(GetPropW(w.hwnd(), MAKEINTRESOURCE(7)), &value);
  EXPECT_EQ(RemovePropW(w.hwnd(), u"OldProc"), &value);
  EXPECT_EQ(GetPropW(w.hwnd(), u"OldProc"), nullptr);
  EXPECT_EQ(RemovePropW(w.hwnd(), u"OldProc"), nullptr);
}

TEST_F(FocusInput, DeferredMovesHappenTogetherAtTheEnd) {
  TestWindow a(u"DeferA", {}, WS_POPUP);
  TestWindow b(u"DeferB", {}, WS_POPUP);
  HDWP batch = BeginDeferWindowPos(2);
  batch = DeferWindowPos(batch, a.hwnd(), nullptr, 1, 2, 3, 4, SWP_NOZORDER);
  batch = DeferWindowPos(batch, b.hwnd(), nullptr, 5, 6, 7, 8, SWP_NOZORDER);
  RECT r{};
  GetWindowRect(a.hwnd(), &r);
  EXPECT_NE(r.left, 1) << "not yet";
  EXPECT_TRUE(EndDeferWindowPos(batch));
  GetWindowRect(a.hwnd(), &r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 6);
  GetWindowRect(b.hwnd(), &r);
  EXPECT_EQ(r.right, 12);
  HDWP failed = DeferWindowPos(BeginDeferWindowPos(1), reinterpret_cast<HWND>(0x1234), nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(failed, nullptr);
}

// A key a window holds as a hot key comes to it as WM_HOTKEY (wParam the identifier, lParam
// the modifiers with 0x1000 on a release in the low word, the key in the high word) instead of
// as key messages; other keys, and the key once let go of, come as before.
TEST_F(FocusInput, HotKeysArriveAsWmHotkeyWhileTheirWindowIsInFront) {
  struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  auto record = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_HOTKEY || message == WM_KEYDOWN || message == WM_KEYUP)
      seen.push_back(Seen{hwnd, message, wParam, message == WM_HOTKEY ? lParam : 0});
    return std::nullopt;
  };
  TestWindow top(u"HotKeyTop", record, WS_POPUP | WS_VISIBLE);
  TestWindow child(u"HotKeyChild", record, WS_CHILD | WS_VISIBLE, top.hwnd());
  RunQueue();
  SetFocus(child.hwnd());
  auto press = [&](UINT vk) {
    seen.clear();
    EXPECT_TRUE(DeliverKey(vk, true, 1));
    EXPECT_TRUE(DeliverKey(vk, false, 2));
    RunQueue();
    return seen;
  };
  ASSERT_TRUE(RegisterHotKey(top.hwnd(), 0x70, MOD_KEYUP, 0x70));  // the left soft key, both ways
  ASSERT_TRUE(RegisterHotKey(top.hwnd(), 9, 0, 0x71));              // the right one, presses only
  EXPECT_EQ(press(0x70), (std::vector<Seen>{{top.hwnd(), WM_HOTKEY, 0x70, 0x00700000},
                                            {top.hwnd(), WM_HOTKEY, 0x70, 0x00701000}}));
  EXPECT_EQ(press(0x71), (std::vector<Seen>{{top.hwnd(), WM_HOTKEY, 9, 0x00710000}}))
      << "the release of a key held without 0x1000 goes to nobody";
  EXPECT_EQ(press(VK_RETURN), (std::vector<Seen>{{child.hwnd(), WM_KEYDOWN, VK_RETURN, 0},
                                                 {child.hwnd(), WM_KEYUP, VK_RETURN, 0}}));

  EXPECT_FALSE(RegisterHotKey(child.hwnd(), 1, 0, 0x71)) << "a key is held by one window";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  ASSERT_TRUE(UnregisterHotKey(top.hwnd(), 9));
  EXPECT_FALSE(UnregisterHotKey(top.hwnd(), 9));
  EXPECT_EQ(press(0x71), (std::vector<Seen>{{child.hwnd(), WM_KEYDOWN, 0x71, 0}, {child.hwnd(), WM_KEYUP, 0x71, 0}}));

  // With a modifier: only while it is down.
  ASSERT_TRUE(RegisterHotKey(child.hwnd(), 3, MOD_SHIFT, 'A'));
  EXPECT_EQ(press('A'), (std::vector<Seen>{{child.hwnd(), WM_KEYDOWN, 'A', 0}, {child.hwnd(), WM_KEYUP, 'A', 0}}));
  EXPECT_TRUE(DeliverKey(VK_SHIFT, true, 3));
  RunQueue();
  EXPECT_EQ(press('A'), (std::vector<Seen>{{child.hwnd(), WM_HOTKEY, 3, 0x00410004}}));
  EXPECT_TRUE(DeliverKey(VK_SHIFT, false, 4));
  RunQueue();

  // A window that goes lets go of its keys.
  DestroyWindow(child.hwnd());
  TestWindow other(u"HotKeyOther", record, WS_CHILD | WS_VISIBLE, top.hwnd());
  EXPECT_TRUE(RegisterHotKey(other.hwnd(), 4, MOD_SHIFT, 'A'));
  EXPECT_FALSE(RegisterHotKey(nullptr, 5, 0, 'B'));
}

// The device's help request goes to the active window of the program in front, lParam pointing
// to a record made in the receiver's memory: cbSize, HELPINFO_WINDOW, the focus control's
// identifier and handle.
TEST_F(FocusInput, HelpGoesToTheActiveWindowWithARecordOfTheFocus) {
  std::vector<HELPINFO> helps;
  std::vector<HWND> whom;
  auto record = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_HELP) {
      whom.push_back(hwnd);
      helps.push_back(*reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    }
    return std::nullopt;
  };
  TestWindow top(u"HelpTop", record, WS_POPUP | WS_VISIBLE);
  HWND field = CreateWindowExW(0, u"HelpTop", u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top.hwnd(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(1234)), nullptr, nullptr);
  RunQueue();
  SetFocus(field);
  ASSERT_TRUE(qor::screen_link::DeliverHelp(77));
  RunQueue();
  ASSERT_EQ(helps.size(), 1u);
  EXPECT_EQ(whom[0], top.hwnd()) << "the active window, not the focus control";
  EXPECT_EQ(helps[0].cbSize, sizeof(HELPINFO));
  EXPECT_EQ(helps[0].iContextType, 1);
  EXPECT_EQ(helps[0].iCtrlId, 1234);
  EXPECT_EQ(helps[0].hItemHandle, field);
  EXPECT_EQ(GetMessageTime(), 77);

  SetFocus(top.hwnd());
  ASSERT_TRUE(qor::screen_link::DeliverHelp(78));
  RunQueue();
  ASSERT_EQ(helps.size(), 2u);
  EXPECT_EQ(helps[1].iCtrlId, 0) << "a top-level window has no control identifier";
  EXPECT_EQ(helps[1].hItemHandle, top.hwnd());
  EXPECT_FALSE(qor::screen_link::DeliverHelp(79, field)) << "only a top-level window is asked";
  DestroyWindow(field);
}

}  // namespace

// What the screen's idle waits for: a key or a tap is on its way from its delivery until its
// thread asks for the next message after taking it (it has been handled), and a key whose
// thread is gone is done at once.
TEST_F(FocusInput, InputIsOnItsWayUntilItsThreadAsksForTheNextMessage) {
  TestWindow top(u"OnItsWay", Recorder(), WS_POPUP | WS_VISIBLE);
  RunQueue();
  ASSERT_EQ(GetForegroundWindow(), top.hwnd());
  const uint64_t before = qor::screen_link::InputNotYetHandled();
  ASSERT_TRUE(DeliverKey(VK_F1, true, 1));
  ASSERT_TRUE(DeliverKey(VK_F1, false, 2));
  EXPECT_EQ(qor::screen_link::InputNotYetHandled(), before + 2) << "both queued";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(qor::screen_link::InputNotYetHandled(), before + 2) << "the press is taken and being handled";
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE));
  EXPECT_EQ(qor::screen_link::InputNotYetHandled(), before + 1) << "asking again ended the press's handling";
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(qor::screen_link::InputNotYetHandled(), before);

  // A press for a thread that ended before taking it.
  HWND other = nullptr;
  std::thread([&] {
    TestWindow gone(u"OnItsWayGone", Recorder(), WS_POPUP | WS_VISIBLE);
    RunQueue();
    other = gone.hwnd();
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_TRUE(DeliverKey(VK_F2, true, 3));
    EXPECT_EQ(qor::screen_link::InputNotYetHandled(), before + 1);
  }).join();
  EXPECT_EQ(qor::screen_link::InputNotYetHandled(), before) << "dropped with its thread";
}
