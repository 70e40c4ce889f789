// A dialog whose controls run past its bottom (a landscape screen, the input panel up): the
// vertical bar the dialog manager gives it, its controls moving together as it scrolls, the
// focused control kept in view, and dialogs that keep their bar to themselves.
#include "dialog_test_support.h"

#include <win/scroll_bars.h>

#include <string>
#include <vector>

namespace {

using namespace dialog_test;

constexpr int kAllControls[] = {kName, kMetric, kImperial, kSound, kHidden, kGrey, kNumber, IDOK, IDCANCEL};

RECT InClient(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SCROLLINFO Bar(HWND dialog) {
  SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(dialog, SB_VERT, &bar);
  return bar;
}

bool HasBar(HWND dialog) { return (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL) != 0; }

// What the dialog's procedure does and sees beyond the recorder's part.
struct Behaviour {
  int ownRange = 0;  // nonzero: the dialog sets its bar's range to 0..ownRange as it starts
  std::vector<int> nameTopsOnSize;  // where the Name field stood each time WM_SIZE reached it
};

Behaviour*& CurrentBehaviour() {
  static Behaviour* behaviour = nullptr;
  return behaviour;
}

INT_PTR CALLBACK BehavingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Behaviour* b = CurrentBehaviour()) {
    if (message == WM_INITDIALOG && b->ownRange) SetScrollRange(dialog, SB_VERT, 0, b->ownRange, FALSE);
    if (message == WM_SIZE && GetDlgItem(dialog, kName)) b->nameTopsOnSize.push_back(InClient(dialog, GetDlgItem(dialog, kName)).top);
  }
  return RecordingProc(dialog, message, wParam, lParam);
}

class DialogScrolling : public DialogTest {
 protected:
  DialogScrolling() { CurrentBehaviour() = &behaviour_; }
  ~DialogScrolling() override {
    if (dialog_) DestroyWindow(dialog_);
    CurrentBehaviour() = nullptr;
  }

  void Make() {
    dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), nullptr, &BehavingProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    for (int id : kAllControls) madeTops_.push_back(InClient(dialog_, Item(id)).top);
    behaviour_.nameTopsOnSize.clear();
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  int ClientHeight() const {
    RECT c{};
    GetClientRect(dialog_, &c);
    return c.bottom;
  }
  void SetClientHeight(int height) {
    RECT w{};
    GetWindowRect(dialog_, &w);
    MoveWindow(dialog_, w.left, w.top, w.right - w.left, (w.bottom - w.top) - ClientHeight() + height, TRUE);
  }
  // How far each control stands from where the dialog made it.
  std::vector<int> Shifts() const {
    std::vector<int> shifts;
    size_t i = 0;
    for (int id : kAllControls) shifts.push_back(InClient(dialog_, Item(id)).top - madeTops_[i++]);
    return shifts;
  }
  static std::vector<int> All(int shift) { return std::vector<int>(std::size(kAllControls), shift); }
  bool Shows(HWND control) const {
    const RECT r = InClient(dialog_, control);
    return r.top >= 0 && r.bottom <= ClientHeight();
  }
  void Scroll(WORD request, WORD thumb = 0) { SendMessageW(dialog_, WM_VSCROLL, MAKEWPARAM(request, thumb), 0); }
  // The window the pen finds at a point of the dialog's client area.
  HWND At(POINT p) const {
    ClientToScreen(dialog_, &p);
    return WindowFromPoint(p);
  }
  // Black drawn over all of `control` through its own device context: whether it reached the
  // screen at a point of the dialog's client area.
  bool DrawsAt(HWND control, POINT p) const {
    HDC dc = GetDC(dialog_);
    const RECT all{0, 0, ClientHeight() * 4, ClientHeight()};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HDC own = GetDC(control);
    RECT r{};
    GetClientRect(control, &r);
    FillRect(own, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(control, own);
    const COLORREF pixel = GetPixel(dc, p.x, p.y);
    ReleaseDC(dialog_, dc);
    return pixel == RGB(0, 0, 0);
  }

  Behaviour behaviour_;
  HWND dialog_ = nullptr;
  std::vector<int> madeTops_;
};

TEST_F(DialogScrolling, ControlsPastTheBottomScrollTogetherUnderTheDialogsBar) {
  Make();
  EXPECT_FALSE(HasBar(dialog_)) << "the sample fits as made";
  const int okBottom = InClient(dialog_, Item(IDOK)).bottom;
  const int lineHeight = InClient(dialog_, Item(kName)).bottom - InClient(dialog_, Item(kName)).top;
  SetClientHeight(okBottom / 2);

  ASSERT_TRUE(HasBar(dialog_));
  SCROLLINFO bar = Bar(dialog_);
  EXPECT_EQ(bar.nMin, 0);
  EXPECT_EQ(static_cast<int>(bar.nPage), ClientHeight());
  EXPECT_GT(bar.nMax + 1, okBottom) << "the range covers the lowest control and a margin under it";
  EXPECT_LE(bar.nMax + 1, okBottom + lineHeight);
  EXPECT_EQ(bar.nPos, 0);
  EXPECT_FALSE(Shows(Item(IDOK)));

  Scroll(SB_BOTTOM);
  bar = Bar(dialog_);
  EXPECT_EQ(bar.nPos, bar.nMax + 1 - static_cast<int>(bar.nPage));
  EXPECT_EQ(Shifts(), All(-bar.nPos)) << "every control, the hidden one too, moves by the position";
  EXPECT_TRUE(Shows(Item(IDOK)));
  EXPECT_TRUE(Shows(Item(IDCANCEL)));

  const int bottom = bar.nPos;
  Scroll(SB_LINEUP);
  bar = Bar(dialog_);
  EXPECT_LT(bar.nPos, bottom);
  EXPECT_GT(bar.nPos, 0);
  EXPECT_EQ(Shifts(), All(-bar.nPos));
  Scroll(SB_THUMBTRACK, 5);
  EXPECT_EQ(Bar(dialog_).nPos, 5) << "the controls follow the thumb as it is dragged";
  EXPECT_EQ(Shifts(), All(-5));
  Scroll(SB_PAGEDOWN);
  EXPECT_EQ(Bar(dialog_).nPos, std::min(5 + ClientHeight(), bottom));
  Scroll(SB_TOP);
  EXPECT_EQ(Shifts(), All(0));

  // Made tall enough again while scrolled: the bar goes and the controls stand where they were made.
  Scroll(SB_BOTTOM);
  SetClientHeight(okBottom * 2);
  EXPECT_FALSE(HasBar(dialog_));
  EXPECT_EQ(Shifts(), All(0));
  // A dialog laying its controls out for a new size finds them where it put them.
  ASSERT_FALSE(behaviour_.nameTopsOnSize.empty());
  for (int top : behaviour_.nameTopsOnSize) EXPECT_EQ(top, madeTops_[0]);
}

// A control the dialog keeps hidden, far below the others, makes no bar and no range: the bar
// covers what shows.
TEST_F(DialogScrolling, AHiddenControlBelowTheOthersIsNotScrolledTo) {
  Make();
  const int okBottom = InClient(dialog_, Item(IDOK)).bottom;
  const int lineHeight = InClient(dialog_, Item(kName)).bottom - InClient(dialog_, Item(kName)).top;
  const HWND hidden = CreateWindowExW(0, u"STATIC", u"later", WS_CHILD, 0, okBottom * 3, 40, lineHeight, dialog_, nullptr,
                                      nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  ASSERT_FALSE(IsWindowVisible(hidden));
  SetClientHeight(okBottom + lineHeight);
  EXPECT_FALSE(HasBar(dialog_)) << "a bar for a hidden control";
  SetClientHeight(okBottom / 2);
  ASSERT_TRUE(HasBar(dialog_));
  const SCROLLINFO bar = Bar(dialog_);
  EXPECT_LE(bar.nMax + 1, okBottom + lineHeight) << "the range reaches down to the hidden control";
  Scroll(SB_BOTTOM);
  EXPECT_TRUE(Shows(Item(IDOK))) << "the bar's end shows the lowest shown control";
}

// A row's label goes out of sight with its field: scrolled so that the top edge cuts the Name
// field while its label, set down onto the field's text line, still lies whole in view, the label
// draws nothing either and lets the pen pass; back at the top both show.
TEST_F(DialogScrolling, ALabelShowsOnlyWithItsField) {
  Make();
  const HWND field = Item(kName);
  HWND label = nullptr;
  for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR text[16] = {};
    GetWindowTextW(child, text, 16);
    if (std::u16string(text) == u"Name:") label = child;
  }
  ASSERT_NE(label, nullptr);
  const RECT f = InClient(dialog_, field), l = InClient(dialog_, label);
  ASSERT_GT(l.top, f.top) << "the label stands lower than its field's top";
  SetClientHeight(InClient(dialog_, Item(IDOK)).bottom / 2);
  ASSERT_TRUE(HasBar(dialog_));
  Scroll(SB_THUMBTRACK, static_cast<WORD>(l.top));
  UpdateWindow(dialog_);
  const RECT at = InClient(dialog_, label);
  ASSERT_TRUE(at.top >= 0 && at.bottom <= ClientHeight()) << "the label lies whole in view";
  ASSERT_LT(InClient(dialog_, field).top, 0) << "the edge cuts the field";
  const POINT middle{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
  EXPECT_FALSE(DrawsAt(label, middle)) << "the label shows without its field";
  EXPECT_EQ(At(middle), dialog_) << "the pen reaches a label whose field is cut";
  Scroll(SB_TOP);
  UpdateWindow(dialog_);
  const RECT top = InClient(dialog_, label);
  EXPECT_TRUE(DrawsAt(label, POINT{(top.left + top.right) / 2, (top.top + top.bottom) / 2})) << "the label stays out of sight";
}

TEST_F(DialogScrolling, TheFocusedControlIsScrolledIntoView) {
  Make();
  const int okBottom = InClient(dialog_, Item(IDOK)).bottom;
  SetClientHeight(okBottom / 2);
  ASSERT_TRUE(HasBar(dialog_));

  // The keyboard goes to a control below the fold, and back.
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), TRUE);
  ASSERT_EQ(GetFocus(), Item(IDOK));
  EXPECT_TRUE(Shows(Item(IDOK)));
  EXPECT_EQ(Shifts(), All(-Bar(dialog_).nPos));
  SendMessageW(dialog_, WM_NEXTDLGCTL, 0, FALSE);  // Tab from OK: Cancel, beside it
  ASSERT_EQ(GetFocus(), Item(IDCANCEL));
  EXPECT_TRUE(Shows(Item(IDCANCEL)));
  SendMessageW(dialog_, WM_NEXTDLGCTL, 0, FALSE);  // round to Name, at the top
  ASSERT_EQ(GetFocus(), Item(kName));
  EXPECT_TRUE(Shows(Item(kName)));

  // The dialog shrinks under a focused control (the input panel rises): it stays in view.
  Scroll(SB_TOP);
  SetClientHeight(okBottom * 2);
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kNumber)), TRUE);
  ASSERT_EQ(GetFocus(), Item(kNumber));
  const RECT number = InClient(dialog_, Item(kNumber));
  SetClientHeight(number.top + (number.bottom - number.top) / 2);
  ASSERT_TRUE(HasBar(dialog_));
  EXPECT_TRUE(Shows(Item(kNumber)));
  EXPECT_EQ(Shifts(), All(-Bar(dialog_).nPos));
}

// The bottom edge crossing a control: until a scroll brings it whole into view it draws nothing
// and the pen passes it by to the dialog, while it stays shown for its program.
TEST_F(DialogScrolling, AControlTheEdgeWouldCutIsOutOfSightUntilScrolledWhole) {
  Make();
  const RECT ok = InClient(dialog_, Item(IDOK));
  SetClientHeight((ok.top + ok.bottom) / 2);
  ASSERT_TRUE(HasBar(dialog_));
  UpdateWindow(dialog_);
  const RECT cut = InClient(dialog_, Item(IDOK));
  ASSERT_LT(cut.top, ClientHeight());
  ASSERT_GT(cut.bottom, ClientHeight()) << "the edge crosses OK";
  const POINT inView{(cut.left + cut.right) / 2, (cut.top + ClientHeight()) / 2};
  EXPECT_TRUE(IsWindowVisible(Item(IDOK))) << "still shown for its program";
  EXPECT_EQ(At(inView), dialog_) << "the pen passes the cut button by";
  EXPECT_FALSE(DrawsAt(Item(IDOK), inView)) << "the cut button draws nothing";
  const RECT name = InClient(dialog_, Item(kName));
  const POINT nameMiddle{(name.left + name.right) / 2, (name.top + name.bottom) / 2};
  EXPECT_EQ(At(nameMiddle), Item(kName));
  EXPECT_TRUE(DrawsAt(Item(kName), nameMiddle)) << "a whole control draws";

  Scroll(SB_BOTTOM);
  UpdateWindow(dialog_);
  ASSERT_TRUE(Shows(Item(IDOK)));
  const RECT whole = InClient(dialog_, Item(IDOK));
  const POINT middle{(whole.left + whole.right) / 2, (whole.top + whole.bottom) / 2};
  EXPECT_EQ(At(middle), Item(IDOK)) << "scrolled whole into view, it takes the pen";
  EXPECT_TRUE(DrawsAt(Item(IDOK), middle));

  // Without the bar (tall enough again) nothing is kept out of sight.
  SetClientHeight(ok.bottom * 2);
  ASSERT_FALSE(HasBar(dialog_));
  UpdateWindow(dialog_);
  for (int id : kAllControls) {
    if (!IsWindowVisible(Item(id))) continue;
    const RECT r = InClient(dialog_, Item(id));
    EXPECT_TRUE(DrawsAt(Item(id), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2})) << id;
  }
}

TEST_F(DialogScrolling, ADialogThatSetsItsOwnRangeScrollsByItself) {
  behaviour_.ownRange = 1000;
  Make();
  SetClientHeight(InClient(dialog_, Item(IDOK)).bottom / 2);
  const SCROLLINFO bar = Bar(dialog_);
  EXPECT_EQ(bar.nMin, 0);
  EXPECT_EQ(bar.nMax, 1000) << "the dialog's own range is kept";
  Scroll(SB_BOTTOM);
  EXPECT_EQ(Shifts(), All(0)) << "the dialog manager does not move controls under a bar it does not keep";
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), TRUE);
  EXPECT_EQ(Shifts(), All(0));
}

TEST_F(DialogScrolling, ADialogThatTakesTheBarAwayIsNotScrolledAgain) {
  Make();
  const int okBottom = InClient(dialog_, Item(IDOK)).bottom;
  SetClientHeight(okBottom / 2);
  ASSERT_TRUE(HasBar(dialog_));
  Scroll(SB_BOTTOM);
  ASSERT_NE(Shifts(), All(0));
  SetWindowLongW(dialog_, GWL_STYLE, GetWindowLongW(dialog_, GWL_STYLE) & ~static_cast<LONG>(WS_VSCROLL));
  SetClientHeight(okBottom / 3);
  EXPECT_FALSE(HasBar(dialog_));
  EXPECT_EQ(Shifts(), All(0)) << "its controls go back to where they were made";
  SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), TRUE);
  EXPECT_FALSE(HasBar(dialog_));
  EXPECT_EQ(Shifts(), All(0));
}

}  // namespace
