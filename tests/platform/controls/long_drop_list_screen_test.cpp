// A drop list of 250 countries on the device's screen, driven as a person drives it through the
// screen program (pen, wheel, keys): the opened list's scroll bar, read back from the screen's
// pixels, shows where the list stands, scrolls it by thumb, track, arrows and wheel, and a tap
// afterwards chooses the country under the pen.
#include "drop_down_driver.h"
#include "screen_session.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/controls.h>
#include <win/system_info.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>

namespace qor::test {
namespace {

constexpr int kCountries = 250;

int Dpi() { return device_settings::Current().dpiY; }
int Scaled(int px96) { return px96 * Dpi() / 96; }
// The device's scroll bars are 13 pixels wide at 96 dpi, and their arrows are squares.
int BarWidth() { return (13 * Dpi() + 48) / 96; }

// A theme colour as the 16-bit screen gives it back.
COLORREF OnScreen(DWORD colour) {
  const int r = GetRValue(colour) >> 3, g = GetGValue(colour) >> 2, b = GetBValue(colour) >> 3;
  return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

std::u16string Country(int index) {
  char name[24];
  std::snprintf(name, sizeof name, "Country %03d", index + 1);
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

// The thumb as the screen shows it: in the middle column of the bar at the list's right edge,
// between the two arrows, the rows that are not the track's colour.
struct Thumb {
  bool found = false;
  int trackTop = 0, trackLength = 0;
  int top = 0, length = 0;  // on the screen
  int Middle() const { return top + length / 2; }
  int End() const { return top + length; }
};

LRESULT CALLBACK HolderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class LongDropList : public ScreenSession {
 protected:
  void SetUp() override {
    ScreenSession::SetUp();
    ASSERT_TRUE(StartScreen());
    InitCommonControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HolderProc;
    wc.lpszClassName = u"LongDropListHolder";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    RegisterClassW(&wc);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    window_ = CreateWindowExW(0, u"LongDropListHolder", u"Countries", WS_POPUP | WS_VISIBLE, work.left, work.top,
                              work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -(8 * Dpi() / 72);
    const char16_t face[] = u"Tahoma";
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    font_ = CreateFontIndirectW(&lf);
    // As a dialog template makes it: the height given is the room the list may drop into.
    combo_ = CreateWindowExW(0, WC_COMBOBOX, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                             Scaled(8), Scaled(8), Scaled(150), Scaled(220), window_, nullptr, nullptr, nullptr);
    SendMessageW(combo_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    for (int i = 0; i < kCountries; ++i)
      SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Country(i).c_str()));
    SendMessageW(combo_, CB_SETCURSEL, 0, 0);
    SetForegroundWindow(window_);
    SetFocus(combo_);
  }

  void TearDown() override {
    if (window_) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
    ScreenSession::TearDown();
  }

  // Opens the list with a tap on the field and runs `steps` on it (see WhileDropped).
  void WhileOpen(const std::function<void(HWND list)>& steps) {
    RECT field{};
    GetWindowRect(combo_, &field);
    ASSERT_TRUE(Tap((field.left + field.right) / 2, (field.top + field.bottom) / 2));
    WhileDropped(combo_, [this](const std::string& command) { return Call(command); }, steps);
  }

  bool Tap(int x, int y) { return Call("tap " + std::to_string(x) + " " + std::to_string(y)); }
  bool Pen(const char* action, int x, int y) {
    return Call(std::string("pen ") + action + " " + std::to_string(x) + " " + std::to_string(y));
  }

  // The rest run on the driving thread while the list is open.
  static RECT Place(HWND list) {
    RECT r{};
    GetWindowRect(list, &r);
    return r;
  }
  static int BarX(HWND list) { return Place(list).right - BarWidth() / 2; }
  static int RowHeight(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)); }
  static int Top(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); }
  static int Selection(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }
  // The rows in view: the list's height less its one-pixel border (scaled), in whole rows.
  static int Visible(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    return (client.bottom - 2 * std::max(1, Scaled(1))) / std::max(1, RowHeight(list));
  }
  // The middle of the row `shown` rows below the first one in view, left of the bar.
  static POINT Row(HWND list, int shown) {
    const RECT r = Place(list);
    const int h = RowHeight(list);
    return POINT{(r.left + r.right - BarWidth()) / 2, r.top + std::max(1, Scaled(1)) + shown * h + h / 2};
  }

  Thumb Measure(HWND list, const std::string& keepAs = {}) {
    Thumb t;
    std::vector<uint8_t> png;
    Picture shot;
    if (!Call("idle 100 5000") || !Call("screen", nullptr, &png) || !DecodePng(png, &shot)) return t;
    if (!keepAs.empty()) Keep(png, keepAs);
    const RECT r = Place(list);
    const int x = BarX(list), arrow = BarWidth();
    t.trackTop = r.top + arrow;
    t.trackLength = (r.bottom - arrow) - t.trackTop;
    const COLORREF track = OnScreen(GetSysColor(COLOR_SCROLLBAR));
    int first = -1, last = -1, trackRows = 0;
    for (int y = t.trackTop; y < t.trackTop + t.trackLength && y < shot.height; ++y) {
      if (shot.At(x, y) == track) {
        ++trackRows;
        continue;
      }
      if (first < 0) first = y;
      last = y;
    }
    t.found = first >= 0 && trackRows > 0;
    t.top = first;
    t.length = last - first + 1;
    return t;
  }

  // The list's thread takes the pen and keys in its own time: wait until the list stands where
  // the step leads (a message sent to it can overtake input still on its way).
  static bool TopBecomes(HWND list, int top) {
    return WaitUntil([&] { return Top(list) == top; });
  }

  // The thumb stands for the rows from `top` on: as long as the rows in view are to all of them,
  // as far down its track as `top` is down the list. The screen shows it once the list has
  // repainted, so the picture is taken again until it does or the time is up.
  void ExpectThumbShows(HWND list, int top, const std::string& when) {
    const int visible = Visible(list);
    const auto expectedLength = [&](const Thumb& t) { return std::max(t.trackLength * visible / kCountries, Scaled(8)); };
    const auto expectedOffset = [&](const Thumb& t) {
      return (t.trackLength - t.length) * top / (kCountries - visible);
    };
    Thumb t;
    WaitUntil([&] {
      t = Measure(list);
      return t.found && std::abs(t.length - expectedLength(t)) <= 2 && std::abs(t.top - t.trackTop - expectedOffset(t)) <= 2;
    });
    ASSERT_TRUE(t.found) << when << ": no scroll bar with a thumb at the list's right edge";
    EXPECT_NEAR(t.length, expectedLength(t), 2) << when;
    EXPECT_NEAR(t.top - t.trackTop, expectedOffset(t), 2) << when;
  }

  HWND window_ = nullptr;
  HWND combo_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(LongDropList, AThumbDraggedToTheEndShowsTheLastCountryAndATapChoosesIt) {
  WhileOpen([&](HWND list) {
    const Thumb start = Measure(list, "long_drop_list_opened.png");
    ASSERT_TRUE(start.found) << "no scroll bar with a thumb at the list's right edge";
    EXPECT_EQ(start.top, start.trackTop) << "the thumb starts at the top of its track";
    const int x = BarX(list);
    ASSERT_TRUE(Pen("down", x, start.Middle()));
    for (int y = start.Middle(); y < Place(list).bottom + Scaled(20); y += Scaled(10)) ASSERT_TRUE(Pen("move", x, y));
    ASSERT_TRUE(Pen("up", x, Place(list).bottom + Scaled(20)));
    const int visible = Visible(list);
    EXPECT_TRUE(TopBecomes(list, kCountries - visible)) << "the last countries are in view; the first in view is "
                                                        << Top(list);
    Thumb end;
    WaitUntil([&] {
      end = Measure(list);
      return end.found && end.End() == end.trackTop + end.trackLength;
    });
    Measure(list, "long_drop_list_at_its_end.png");
    EXPECT_EQ(end.End(), end.trackTop + end.trackLength) << "the thumb ends at the foot of its track";
    EXPECT_EQ(end.length, start.length);
    ASSERT_TRUE(IsWindowVisible(list)) << "the drag on the bar closed the list";
    const POINT last = Row(list, visible - 1);
    ASSERT_TRUE(Tap(last.x, last.y));
  });
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), kCountries - 1);
  WCHAR text[32] = {};
  GetWindowTextW(combo_, text, 32);
  EXPECT_EQ(std::u16string(text), u"Country 250");
}

// Each step from where the one before left the list; the first row in view after it is `pages`
// pages of rows in view and `rows` rows further down, and the thumb shows it. Then a tap on the
// third row in view chooses that country.
TEST_F(LongDropList, TrackArrowsWheelAndADragOnTheRowsScrollItAndTheThumbFollows) {
  int chosen = -1;
  WhileOpen([&](HWND list) {
    const int x = BarX(list);
    const RECT r = Place(list);
    const int arrow = BarWidth();
    struct Step {
      const char* what;
      std::function<bool()> act;
      int pages, rows;
    };
    const Step steps[] = {
        {"a tap on the track below the thumb pages down",
         [&] { return Tap(x, (Measure(list).End() + r.bottom - arrow) / 2); }, 1, 0},
        {"a tap on the down arrow steps a row", [&] { return Tap(x, r.bottom - arrow / 2); }, 1, 1},
        {"a tap on the up arrow steps back", [&] { return Tap(x, r.top + arrow / 2); }, 1, 0},
        {"a wheel notch towards the person turns three rows",
         [&] { return Call("wheel " + std::to_string(Row(list, 2).x) + " " + std::to_string(Row(list, 2).y) + " -1"); }, 1, 3},
        {"a wheel notch away turns them back",
         [&] { return Call("wheel " + std::to_string(Row(list, 2).x) + " " + std::to_string(Row(list, 2).y) + " 1"); }, 1, 0},
        {"a drag up the rows by three rows and a bit scrolls three rows",
         [&] {
           const POINT from = Row(list, Visible(list) - 1);
           const int to = from.y - 3 * RowHeight(list) - RowHeight(list) / 4;
           if (!Pen("down", from.x, from.y)) return false;
           for (int y = from.y; y > to; y -= Scaled(4)) Pen("move", from.x, y);
           return Pen("move", from.x, to) && Pen("up", from.x, to);
         },
         1, 3},
        {"a tap on the track above the thumb pages up", [&] { return Tap(x, (r.top + arrow + Measure(list).top) / 2); }, 0, 3},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_TRUE(step.act());
      const int top = step.pages * Visible(list) + step.rows;
      EXPECT_TRUE(TopBecomes(list, top)) << "the first in view is " << Top(list);
      ASSERT_TRUE(IsWindowVisible(list)) << "the list closed";
      ExpectThumbShows(list, top, step.what);
    }
    chosen = Top(list) + 2;
    const POINT third = Row(list, 2);
    ASSERT_TRUE(Tap(third.x, third.y));
  });
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), chosen);
  WCHAR text[32] = {};
  GetWindowTextW(combo_, text, 32);
  EXPECT_EQ(std::u16string(text), Country(chosen));
}

// At its end, a step further by the wheel, the down arrow or a key leaves the list where it is:
// the last country on the list's last row in view, whole, with no empty row under it.
TEST_F(LongDropList, SteppedPastItsEndTheListKeepsItsLastRowAtTheBottom) {
  WhileOpen([&](HWND list) {
    ASSERT_TRUE(Call("key end"));
    const int visible = Visible(list);
    ASSERT_TRUE(TopBecomes(list, kCountries - visible));
    const int x = BarX(list);
    const struct {
      const char* what;
      std::string command;
    } steps[] = {
        {"a wheel notch towards the person",
         "wheel " + std::to_string(Row(list, 2).x) + " " + std::to_string(Row(list, 2).y) + " -1"},
        {"a tap on the down arrow", "tap " + std::to_string(x) + " " + std::to_string(Place(list).bottom - BarWidth() / 2)},
        {"the Down key", "key down"},
        {"the Page Down key", "key pagedown"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      ASSERT_TRUE(Call(step.command));
      ASSERT_TRUE(Call("idle 100 5000"));
      ASSERT_TRUE(IsWindowVisible(list)) << "the list closed";
      EXPECT_EQ(Top(list), kCountries - visible) << "the rows in view moved past the end";
      RECT client{}, last{};
      GetClientRect(list, &client);
      ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, kCountries - 1, reinterpret_cast<LPARAM>(&last)), LB_ERR);
      EXPECT_LE(last.bottom, client.bottom) << "the last country is cut";
      // The list is as tall as its whole rows (and its border): nothing but the border under the last.
      EXPECT_GE(last.bottom, client.bottom - 2 * std::max(1, Scaled(1))) << "empty room under the last country";
      ExpectThumbShows(list, kCountries - visible, step.what);
    }
    Measure(list, "long_drop_list_past_its_end.png");
    ASSERT_TRUE(Call("key escape"));
  });
}

// Keys move the selection and keep it in view, the thumb following; Escape then leaves the
// country chosen before.
TEST_F(LongDropList, KeysKeepTheSelectionInViewAndTheThumbFollows) {
  WhileOpen([&](HWND list) {
    const int v = Visible(list);
    struct Step {
      const char* key;
      int selection, top;
    };
    const Step steps[] = {
        {"end", kCountries - 1, kCountries - v},
        {"home", 0, 0},
        {"pagedown", v - 1, 0},
        {"pagedown", 2 * v - 2, v - 1},
        {"down", 2 * v - 1, v},
        {"pageup", v, v},
        {"up", v - 1, v - 1},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.key);
      ASSERT_TRUE(Call(std::string("key ") + step.key));
      EXPECT_TRUE(WaitUntil([&] { return Selection(list) == step.selection; }))
          << "the selection is " << Selection(list);
      EXPECT_TRUE(TopBecomes(list, step.top)) << "the first in view is " << Top(list);
      ExpectThumbShows(list, step.top, step.key);
    }
    ASSERT_TRUE(Call("key escape"));
  });
  EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 0);
}

}  // namespace
}  // namespace qor::test
