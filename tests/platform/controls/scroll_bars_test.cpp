// Scroll bars: the values SetScrollInfo keeps, the client area they take, how a bar is laid
// out, and the WM_VSCROLL / WM_HSCROLL codes a pen on a bar produces.
#include <windows.h>

#include "scroll_model.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qor::controls::ScrollModel;

std::vector<std::string>* g_heard = nullptr;

LRESULT CALLBACK Listener(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_heard && (message == WM_VSCROLL || message == WM_HSCROLL)) {
    g_heard->push_back(std::string(message == WM_VSCROLL ? "v " : "h ") + std::to_string(LOWORD(wParam)) + " " +
                       std::to_string(HIWORD(wParam)) + (lParam ? " control" : ""));
    return 0;
  }
  if (g_heard && message == WM_SIZE) g_heard->push_back("size " + std::to_string(LOWORD(lParam)));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ScrollBars : public qor::test::ScreenFixture {
 protected:
  // The owner registers the listening class; the bars are made on windows of their own.
  ScrollBars() : ScreenFixture(qor::test::kSmallScreen, {u"ScrollListener", &Listener, WS_POPUP}) {}
  void SetUp() override {
    ScreenFixture::SetUp();
    g_heard = &heard_;
  }
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
    g_heard = nullptr;
    ScreenFixture::TearDown();
  }
  HWND Make(DWORD style, int width = 100, int height = 200) {
    HWND w = CreateWindowExW(0, u"ScrollListener", u"", WS_POPUP | WS_VISIBLE | style, 10, 20, width, height, nullptr,
                             nullptr, nullptr, nullptr);
    made_.push_back(w);
    return w;
  }
  std::vector<std::string> heard_;
  std::vector<HWND> made_;
};

TEST_F(ScrollBars, BarsTakeTheirWidthFromTheClientArea) {
  ASSERT_EQ(GetSystemMetrics(SM_CXVSCROLL), 13);
  RECT r{};
  GetClientRect(Make(WS_VSCROLL), &r);
  EXPECT_EQ(r.right, 100 - 13);
  EXPECT_EQ(r.bottom, 200);
  GetClientRect(Make(WS_HSCROLL), &r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 200 - 13);
  GetClientRect(Make(WS_VSCROLL | WS_HSCROLL), &r);
  EXPECT_EQ(r.right, 87);
  EXPECT_EQ(r.bottom, 187);

  ASSERT_TRUE(qor::test::UseScreen(qor::test::kLargeScreen));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 26);
}

TEST_F(ScrollBars, PositionStaysWithinTheRangeLessThePage) {
  HWND w = Make(WS_VSCROLL);
  SCROLLINFO in{sizeof in, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &in, TRUE), 90);
  SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
  EXPECT_EQ(out.nMin, 0);
  EXPECT_EQ(out.nMax, 99);
  EXPECT_EQ(out.nPage, 10u);
  EXPECT_EQ(out.nPos, 90);
  EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 90);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);

  // A page larger than the range is cut to it; a wrong cbSize is refused.
  SCROLLINFO big{sizeof big, SIF_PAGE, 0, 0, 500, 0, 0};
  SetScrollInfo(w, SB_VERT, &big, FALSE);
  GetScrollInfo(w, SB_VERT, &out);
  EXPECT_EQ(out.nPage, 100u);
  SCROLLINFO wrong = in;
  wrong.cbSize = 12;
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &wrong, FALSE), 0);
  EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &wrong));
}

TEST_F(ScrollBars, ARangeWithNothingToScrollHidesTheBarUnlessAskedToGreyIt) {
  HWND w = Make(0);
  ASSERT_TRUE(SetScrollRange(w, SB_VERT, 0, 50, TRUE));
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL) << "something to scroll shows the bar";
  EXPECT_EQ(heard_.back(), "size 87");
  SCROLLINFO all{sizeof all, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &all, TRUE);
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(heard_.back(), "size 100");
  all.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &all, TRUE);
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL) << "greyed, not hidden";
  EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(ScrollBars, TheThumbSitsWherePositionsPutItAndBack) {
  const RECT bar{0, 0, 13, 213};
  for (UINT page : {0u, 1u, 10u, 60u}) {
    ScrollModel m;
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, page, 0, 0};
    m.Apply(info);
    int lastTop = -1;
    for (int pos = m.min; pos <= m.MaxPos(); ++pos) {
      auto l = qor::controls::LayOut(bar, true, m, pos);
      EXPECT_GE(l.thumb.top, l.up.bottom);
      EXPECT_LE(l.thumb.bottom, l.down.top);
      EXPECT_GE(l.thumb.top, lastTop) << "moves one way";
      lastTop = l.thumb.top;
      EXPECT_NEAR(qor::controls::PosForThumbEdge(l, m, l.thumb.top), pos, page == 60 ? 0 : 1) << "page " << page;
    }
    auto first = qor::controls::LayOut(bar, true, m, m.min), last = qor::controls::LayOut(bar, true, m, m.MaxPos());
    EXPECT_EQ(first.thumb.top, 13);
    EXPECT_EQ(last.thumb.bottom, 200);
  }
}

// Pen input on the bar, as the screen delivers it: WM_NCLBUTTONDOWN (screen point), then the
// moves and the lift (client points) which are already waiting here.
TEST_F(ScrollBars, APenOnTheBarScrollsByLinePageAndThumb) {
  HWND w = Make(WS_VSCROLL);  // at 10, 20: the bar is x 97..109 (screen), y 20..219
  SCROLLINFO in{sizeof in, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &in, TRUE);
  auto press = [&](int y, std::vector<int> movesTo) {
    for (int to : movesTo) PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(93, to));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(93, movesTo.empty() ? y : movesTo.back()));
    SendMessageW(w, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(103, 20 + y));
  };
  press(5, {});  // the up arrow: nothing above position 0, but it still asks
  press(195, {});  // the down arrow
  press(150, {});  // below the thumb
  ASSERT_EQ(heard_, (std::vector<std::string>{"v 0 0", "v 8 0", "v 1 0", "v 8 0", "v 3 0", "v 8 0"}));
  heard_.clear();
  // The thumb (at the top while the window leaves the position at 0), dragged to the end.
  press(18, {100, 250});
  ASSERT_GE(heard_.size(), 3u);
  EXPECT_EQ(heard_[heard_.size() - 3], "v 5 90");
  EXPECT_EQ(heard_[heard_.size() - 2], "v 4 90");
  EXPECT_EQ(heard_.back(), "v 8 0");
  SCROLLINFO track{sizeof track, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(w, SB_VERT, &track);
  EXPECT_EQ(track.nTrackPos, 90);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0) << "the window sets the position itself";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, TheScrollBarControlKeepsItsOwnValuesAndTellsItsParent) {
  HWND parent = Make(0);
  HWND bar = CreateWindowExW(0, WC_SCROLLBAR, u"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 120, 13, parent, nullptr,
                             nullptr, nullptr);
  ASSERT_TRUE(bar);
  SCROLLINFO in{sizeof in, SIF_RANGE | SIF_POS, 10, 20, 0, 15, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &in, TRUE), 15);
  int lo = 0, hi = 0;
  ASSERT_TRUE(GetScrollRange(bar, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 20);
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 99, TRUE), 15);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);

  PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(115, 6));
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(115, 6));  // the right arrow
  EXPECT_EQ(heard_, (std::vector<std::string>{"h 1 0 control", "h 8 0 control"}));
  heard_.clear();
  EXPECT_TRUE(EnableScrollBar(bar, SB_CTL, ESB_DISABLE_RTDN));
  PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(115, 6));
  SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(115, 6));
  EXPECT_TRUE(heard_.empty()) << "a disabled arrow does nothing";
  // Dispatched, not just taken: a window left invalid would hand out WM_PAINT for ever.
  MSG leftover;
  while (PeekMessageW(&leftover, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&leftover);
}

}  // namespace
