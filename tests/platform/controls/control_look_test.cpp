// The shared flat look: scaling, frames, glyphs and the parent's colour answer.
#include <windows.h>

#include "../gdi/gdi_test_support.h"
#include "control_look.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qor::controls;

// Each test draws on a 40 x 40 memory canvas and reads pixels back; white is the background that
// Clear lays down.
class ControlLook : public qor::test::DeviceTest {
 protected:
  static void SetDpi(int dpi) {
    // Only 96 selects the small screen; any other value selects the large one.
    ASSERT_TRUE(qor::test::UseScreen(dpi == 96 ? qor::test::kSmallScreen : qor::test::kLargeScreen));
  }
  // The pixel a plain fill of `color` gives on the canvas (colours are rounded to 16 bits).
  COLORREF Painted(COLORREF color) {
    // Fills pixel (0, 0), so a test reading there afterwards sees this fill.
    FillColor(canvas_.dc(), RECT{0, 0, 1, 1}, color);
    return GetPixel(canvas_.dc(), 0, 0);
  }
  void Clear() { FillColor(canvas_.dc(), RECT{0, 0, 40, 40}, RGB(255, 255, 255)); }
  COLORREF At(int x, int y) { return GetPixel(canvas_.dc(), x, y); }
  // Counts the non-white pixels in r, with right and bottom exclusive.
  int InkIn(const RECT& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += At(x, y) != RGB(255, 255, 255);
    return ink;
  }
  qor::test::MemoryCanvas canvas_{40, 40};
};

TEST_F(ControlLook, SizesScaleWithTheScreensDpi) {
  SetDpi(96);
  EXPECT_EQ(ScaledPixels(13), 13);
  SetDpi(192);
  EXPECT_EQ(ScaledPixels(1), 2);
  EXPECT_EQ(ScaledPixels(13), 26);
  // At 131 dpi, 3 pixels give 393 / 96, about 4.09, so 4 is expected.
  ASSERT_TRUE(qor::test::UseScreen({480, 640, 131}));
  EXPECT_EQ(ScaledPixels(3), 4);  // rounded, not cut
}

// Fills reuse the brushes of recent colours: a colour that gave way to others and comes back,
// and a colour between two kept ones, must still fill in its own colour.
TEST_F(ControlLook, FillsKeepTheirColourWhenManyColoursComeAndGo) {
  std::vector<COLORREF> colours;
  // Twenty distinct colours; the blue channel is masked to a multiple of 8. Colour i is filled at
  // x = 2i and is 2 pixels wide, so the colours span columns 0 to 39.
  for (int i = 0; i < 20; ++i) colours.push_back(RGB(i * 12, 255 - i * 12, (i * 40) & 0xF8));
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < colours.size(); ++i) {
      // Rounds 0 and 2 visit the indexes as (i * 7) % 20, which reaches each index once because 7
      // and 20 share no factor. Round 1 goes backwards, so colours leave the recent set and then
      // return.
      const size_t which = round == 1 ? colours.size() - 1 - i : (i * 7) % colours.size();
      const int x = static_cast<int>(which) * 2;
      FillColor(canvas_.dc(), RECT{x, 0, x + 2, 2}, colours[which]);
    }
    for (size_t i = 0; i < colours.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << " colour " << i);
      EXPECT_EQ(At(static_cast<int>(i) * 2 + 1, 1), Painted(colours[i]));  // (0, 0) is where Painted fills
    }
  }
}

TEST_F(ControlLook, FrameIsOnePixelAndThickerInTheHighlightWhenFocused) {
  SetDpi(192);
  // Expected colours go through Painted because the canvas rounds them to 16 bits.
  const COLORREF frame = Painted(GetSysColor(COLOR_WINDOWFRAME)), focus = Painted(GetSysColor(COLOR_HIGHLIGHT)),
                 grey = Painted(GetSysColor(COLOR_GRAYTEXT));
  struct Case {
    bool focused, enabled;
    COLORREF color;
    int thickness;
  } cases[] = {{false, true, frame, 1}, {true, true, focus, 2}, {false, false, grey, 1}, {true, false, grey, 1}};
  for (const Case& c : cases) {
    Clear();
    // The frame spans x 5 to 24 and y 5 to 14; it is checked inward from each edge along row 10
    // and column 15.
    DrawFlatFrame(canvas_.dc(), RECT{5, 5, 25, 15}, c.focused, c.enabled);
    SCOPED_TRACE(testing::Message() << "focused " << c.focused << " enabled " << c.enabled);
    for (int i = 0; i < c.thickness; ++i) {
      EXPECT_EQ(At(5 + i, 10), c.color);
      EXPECT_EQ(At(24 - i, 10), c.color);
      EXPECT_EQ(At(15, 5 + i), c.color);
      EXPECT_EQ(At(15, 14 - i), c.color);
    }
    // The pixel just past the expected thickness must be white, so a thicker frame also fails.
    EXPECT_EQ(At(5 + c.thickness, 10), RGB(255, 255, 255));
    EXPECT_EQ(At(4, 10), RGB(255, 255, 255));  // nothing outside
    EXPECT_EQ(At(25, 10), RGB(255, 255, 255));
  }
}

TEST_F(ControlLook, GlyphsStayInsideTheirRectangleAndPointTheirWay) {
  const RECT box{8, 8, 24, 24};
  Clear();
  DrawDropArrow(canvas_.dc(), box, true);
  // Keeps the first and last inked rows and their ink counts to find where the glyph starts and
  // ends.
  int firstRow = -1, lastRow = -1, firstWidth = 0, lastWidth = 0;
  for (int y = 0; y < 40; ++y) {
    int width = InkIn(RECT{0, y, 40, y + 1});
    if (!width) continue;
    if (firstRow < 0) firstRow = y, firstWidth = width;
    lastRow = y, lastWidth = width;
  }
  ASSERT_GE(firstRow, box.top);
  EXPECT_LT(lastRow, box.bottom);
  EXPECT_GT(firstWidth, lastWidth);  // wide at the top, a point at the bottom
  // Equal ink inside the box and on the whole canvas means nothing was drawn outside the box.
  EXPECT_EQ(InkIn(box), InkIn(RECT{0, 0, 40, 40}));

  Clear();
  DrawArrow(canvas_.dc(), box, ArrowDirection::Left, false);
  // Column 16 splits the box (x 8 to 23) in half.
  int leftInk = InkIn(RECT{0, 0, 16, 40}), rightInk = InkIn(RECT{16, 0, 40, 40});
  EXPECT_GT(rightInk, leftInk);  // the broad base is on the right, the point on the left
  const COLORREF grey = Painted(GetSysColor(COLOR_GRAYTEXT));
  Clear();
  DrawArrow(canvas_.dc(), box, ArrowDirection::Left, false);
  // (16, 16) is the centre of the box.
  EXPECT_EQ(At(16, 16), grey);  // disabled glyphs are grey, and the middle is always inked

  Clear();
  // A black text colour, so anything the mark draws in it counts as ink against the white
  // background.
  SetTextColor(canvas_.dc(), RGB(0, 0, 0));
  DrawCheckMark(canvas_.dc(), box);
  EXPECT_GT(InkIn(box), 20);
  EXPECT_EQ(InkIn(box), InkIn(RECT{0, 0, 40, 40}));
}

LRESULT CALLBACK ColoringParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Created on the first call and kept for the process; the test reads its colour back.
  static HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  // Only WM_CTLCOLORSTATIC is answered, with blue text and a yellow brush; other messages go to
  // DefWindowProcW.
  if (message == WM_CTLCOLORSTATIC) {
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
    return reinterpret_cast<LRESULT>(yellow);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(ControlLook, ParentChoosesColorsOrTheSystemBrushIsUsed) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ColoringParent;
  wc.lpszClassName = u"ColoringParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, u"ColoringParent", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, WC_STATIC, u"x", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(child);
  HBRUSH answered = AskParentForColors(child, canvas_.dc(), WM_CTLCOLORSTATIC, COLOR_STATIC);
  LOGBRUSH lb{};
  GetObjectW(answered, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(255, 255, 0));
  EXPECT_EQ(GetTextColor(canvas_.dc()), RGB(0, 0, 255));
  // ColoringParent leaves WM_CTLCOLORBTN to DefWindowProcW, and the test expects the system brush
  // for the index given.
  EXPECT_EQ(AskParentForColors(child, canvas_.dc(), WM_CTLCOLORBTN, COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
  DestroyWindow(parent);
}

TEST_F(ControlLook, DisabledTextIsGreyAndEnabledTextKeepsTheDcColour) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"TextOwner";
  RegisterClassW(&wc);
  // The owner's text "MMMM" is what DrawControlText draws; wide letters leave more than 10 inked
  // pixels.
  HWND owner = CreateWindowExW(0, u"TextOwner", u"MMMM", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const COLORREF grey = Painted(GetSysColor(COLOR_GRAYTEXT)), red = Painted(RGB(255, 0, 0));
  for (bool enabled : {true, false}) {
    Clear();
    SetTextColor(canvas_.dc(), RGB(255, 0, 0));
    DrawControlText(canvas_.dc(), owner, RECT{0, 0, 40, 40}, DT_SINGLELINE | DT_VCENTER, enabled);
    int ink = 0, expected = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        COLORREF c = At(x, y);
        ink += c != RGB(255, 255, 255);
        // Only exact matches with the rounded red or grey count, so one is enough, while ink
        // counts every non-white pixel.
        expected += c == (enabled ? red : grey);
      }
    EXPECT_GT(ink, 10) << enabled;
    EXPECT_GT(expected, 0) << enabled;
    // Checked after both the enabled and the disabled draw.
    EXPECT_EQ(GetTextColor(canvas_.dc()), RGB(255, 0, 0)) << "the DC's colour is given back";
  }
  DestroyWindow(owner);
}

}  // namespace
