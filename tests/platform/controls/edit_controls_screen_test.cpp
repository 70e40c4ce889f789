// The edit, list and combo controls on the device's screen, driven by the screen program's pen
// and keys as a user drives them, and pictured in their states at both screen densities.
#include "control_gallery.h"
#include "drop_down_driver.h"
#include "screen_session.h"
#include "test_paths.h"

#include <win/system_info.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace qor::test {
namespace {

using Id = ControlGallery::Id;

// A theme colour as the 16-bit screen gives it back.
COLORREF OnScreen(DWORD colour) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue that a 16-bit screen stores, and widens
  // each back by repeating its top bits: red 0xFF gives 31, then (31<<3)|(31>>2) = 255; red 0x80
  // gives 16, then 128|4 = 132.
  const int r = GetRValue(colour) >> 3, g = GetGValue(colour) >> 2, b = GetBValue(colour) >> 3;
  return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

class EditControlsOnScreen : public ScreenSession {
 protected:
  // Writes a 240 by 320 screen at 96 dpi into the device settings; it must run before StartScreen
  // to take effect for that test.
  static void UseSmallScreen() {
    auto settings = device_settings::Current();
    settings.screenWidth = 240;
    settings.screenHeight = 320;
    settings.dpiX = settings.dpiY = 96;
    ASSERT_TRUE(device_settings::Write(settings));
  }

  // Asks the screen program for the window's picture by its handle's number; the PNG is kept only
  // when the call succeeds, and the decode is checked either way.
  Picture WindowPicture(HWND hwnd, const std::string& keepAs) {
    std::vector<uint8_t> png;
    Picture picture;
    if (Call("window " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)), nullptr, &png)) Keep(png, keepAs);
    EXPECT_TRUE(DecodePng(png, &picture));
    return picture;
  }

  // Creates the picture folder when needed and writes the PNG bytes unchanged, replacing a file of
  // the same name.
  static void Keep(const std::vector<uint8_t>& png, const std::string& name) {
    const auto folder = PictureFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }

  bool Tap(POINT p) { return Call("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }

  // Passes Call as the driver's way to send commands, so it can make the screen program idle
  // before the steps.
  void WhileDropped(HWND combo, const std::function<void(HWND list)>& steps) {
    qor::test::WhileDropped(combo, [this](const std::string& command) { return Call(command); }, steps);
  }

  // The middle of row `index` of a drop-down list, on the screen.
  static POINT RowOf(HWND list, int index, int rows) {
    RECT r{};
    GetWindowRect(list, &r);
    const int border = ControlGallery::Scaled(1);
    // Splits the height inside the scaled 1-pixel border evenly among `rows`: with top 100, bottom
    // 182 and a border of 1, each row is 20 high and row 1's middle is at y = 100 + 1 + 20 + 10 =
    // 131.
    const int height = (r.bottom - r.top - 2 * border) / rows;
    return POINT{(r.left + r.right) / 2, r.top + border + height * index + height / 2};
  }

  // The rectangle of a control inside the gallery's picture.
  static RECT Inside(const ControlGallery& g, Id id) {
    RECT window{}, control{};
    GetWindowRect(g.Window(), &window);
    GetWindowRect(g.Control(id), &control);
    // Both rectangles are screen coordinates, so subtracting the window's top-left gives
    // coordinates in the picture.
    OffsetRect(&control, -window.left, -window.top);
    return control;
  }

  // Counts pixels of exactly `colour`, the right and bottom edges excluded.
  static int Count(const Picture& p, RECT r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += p.At(x, y) == colour;
    return n;
  }

  // Pictures the gallery at rest, checks colours inside chosen controls and the whole picture's
  // hash, then opens the drop list by a tap, pictures it open and closes it by Escape.
  void CheckStates(const std::string& suffix, uint64_t pinned, uint64_t pinnedDropped) {
    ControlGallery g;
    PumpUntilQuiet();
    Picture p = WindowPicture(g.Window(), "controls_states_" + suffix + ".png");
    ASSERT_GT(p.width, 0);
    // Shrinks each control's rectangle by 3 scaled pixels so its frame and border stay out of the
    // colour checks.
    const int in = ControlGallery::Scaled(3);
    auto interior = [&](Id id) {
      RECT r = Inside(g, id);
      InflateRect(&r, -in, -in);
      return r;
    };
    const COLORREF highlight = OnScreen(GetSysColor(COLOR_HIGHLIGHT)), face = OnScreen(GetSysColor(COLOR_BTNFACE)),
                   window = OnScreen(GetSysColor(COLOR_WINDOW));
    EXPECT_GT(Count(p, interior(Id::kFocusedEdit), highlight), 0) << "the focused edit shows its selection";
    EXPECT_EQ(Count(p, interior(Id::kEdit), highlight), 0);
    // The interior's top-left corner shows the background: the window colour in a normal edit, the
    // face colour in disabled and read-only ones.
    EXPECT_EQ(p.At(interior(Id::kEdit).left, interior(Id::kEdit).top), window);
    EXPECT_EQ(p.At(interior(Id::kDisabledEdit).left, interior(Id::kDisabledEdit).top), face);
    EXPECT_EQ(p.At(interior(Id::kReadOnlyEdit).left, interior(Id::kReadOnlyEdit).top), face);
    EXPECT_GT(Count(p, interior(Id::kList), highlight), 0) << "the list shows its selected row";
    EXPECT_EQ(Count(p, interior(Id::kDropList), highlight), 0) << "no focus, no highlight in the field";
    // The hash pins the whole picture, so any pixel change fails it; the kept PNG shows what is
    // drawn now.
    EXPECT_EQ(p.Hash(), pinned) << "picture changed: see pictures/controls_states_" << suffix << ".png";

    // Opened by the pen, pictured, then closed by Escape with the choice unchanged.
    ASSERT_TRUE(Tap(g.Centre(Id::kDropList)));
    // Filled inside the steps and checked after the list has closed, so a failed capture shows as
    // a mismatched hash.
    Picture open;
    WhileDropped(g.Control(Id::kDropList), [&](HWND list) {
      std::vector<uint8_t> png;
      // Idles before the capture so the list is drawn when it is pictured.
      Call("idle 100 5000");
      if (Call("screen", nullptr, &png)) Keep(png, "controls_drop_down_" + suffix + ".png");
      DecodePng(png, &open);
      // Row 1 of the four is the drop list's current choice, which is expected to remain 1 once
      // Escape closes the list.
      const POINT chosen = RowOf(list, 1, 4);
      EXPECT_EQ(open.At(chosen.x, chosen.y), highlight) << "the current item is highlighted in the list";
      // Escape ends the list and so the driver's wait; a list left open would be cancelled and
      // fail the test.
      Call("key escape");
    });
    EXPECT_EQ(open.Hash(), pinnedDropped) << "picture changed: see pictures/controls_drop_down_" << suffix << ".png";
    EXPECT_EQ(SendMessageW(g.Control(Id::kDropList), CB_GETCURSEL, 0, 0), 1);
  }
};

TEST_F(EditControlsOnScreen, ControlsInTheirStatesOnTheSmallScreen) {
  UseSmallScreen();
  ASSERT_TRUE(StartScreen());
  CheckStates("96", 15306237845341984337ull, 7935156850968437309ull);
}

TEST_F(EditControlsOnScreen, ControlsInTheirStatesOnTheLargeScreen) {
  ASSERT_TRUE(StartScreen());
  CheckStates("192", 5181925426864333007ull, 9075507745997319093ull);
}

TEST_F(EditControlsOnScreen, EditTakesTapsDragsTypingAndShiftedArrows) {
  ASSERT_TRUE(StartScreen());
  ControlGallery g;
  PumpUntilQuiet();
  HWND edit = g.Control(Id::kEdit);
  RECT r{};
  GetWindowRect(edit, &r);
  // Taps 6 scaled pixels inside the right edge, past the end of the text; this takes focus from
  // the focused edit.
  ASSERT_TRUE(Tap(POINT{r.right - ControlGallery::Scaled(6), (r.top + r.bottom) / 2}));
  PumpUntilQuiet();
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(6, 6)) << "a tap past the text puts the caret at its end";
  // From the end of "London", two backspaces and an x give "Londx".
  ASSERT_TRUE(Call("key backspace backspace x"));
  PumpUntilQuiet();
  WCHAR text[64] = {};
  GetWindowTextW(edit, text, 64);
  EXPECT_EQ(std::u16string(text), u"Londx");
  ASSERT_TRUE(Call("keydown 16"));  // Shift held while Home and Left are pressed
  ASSERT_TRUE(Call("key left left"));
  PumpUntilQuiet();
  // Pumps before releasing Shift so both Lefts are handled while it is held: the anchor stays at 5
  // and the caret moves to 3.
  ASSERT_TRUE(Call("keyup 16"));
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELRESULT(3, 5));
  const auto notes = g.TakeNotes();
  auto count = [&](int id, int code) { return std::count(notes.begin(), notes.end(), std::make_pair(id, code)); };
  EXPECT_EQ(count(Id::kEdit, EN_CHANGE), 3) << "one for each key that changed the text";
  EXPECT_EQ(count(Id::kEdit, EN_SETFOCUS), 1);
  // The tap moved focus away from the gallery's focused edit, so that edit reports losing it.
  EXPECT_EQ(count(Id::kFocusedEdit, EN_KILLFOCUS), 1);

  HWND number = g.Control(Id::kNumberEdit);
  ASSERT_TRUE(Tap(g.Centre(Id::kNumberEdit)));
  // End puts the caret after the digits; of "a 7 b" only the 7 is kept.
  ASSERT_TRUE(Call("key end a 7 b"));
  PumpUntilQuiet();
  GetWindowTextW(number, text, 64);
  EXPECT_EQ(std::u16string(text), u"20267") << "letters are refused";

  // A drag across the whole word selects it.
  HWND word = g.Control(Id::kFocusedEdit);
  GetWindowRect(word, &r);
  const int y = (r.top + r.bottom) / 2;
  // Drags along the middle from 2 scaled pixels inside the left edge to 2 inside the right.
  ASSERT_TRUE(Call("drag " + std::to_string(r.left + ControlGallery::Scaled(2)) + " " + std::to_string(y) + " " +
                   std::to_string(r.right - ControlGallery::Scaled(2)) + " " + std::to_string(y) + " 6"));
  PumpUntilQuiet();
  // 0..7 spans the whole seven-character text.
  EXPECT_EQ(SendMessageW(word, EM_GETSEL, 0, 0), MAKELRESULT(0, 7));
  Picture p = WindowPicture(g.Window(), "controls_edit_typed_192.png");
  EXPECT_GT(p.width, 0);
}

TEST_F(EditControlsOnScreen, ComboBoxDropsDownByPenAndByKeysAndTellsOnlyTheUsersChoice) {
  ASSERT_TRUE(StartScreen());
  ControlGallery g;
  PumpUntilQuiet();
  HWND combo = g.Control(Id::kDropList);
  ASSERT_TRUE(Tap(g.Centre(Id::kDropList)));
  // Taps the middle of the last of the four rows.
  WhileDropped(combo, [&](HWND list) { Tap(RowOf(list, 3, 4)); });
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  WCHAR text[32] = {};
  GetWindowTextW(combo, text, 32);
  EXPECT_EQ(std::u16string(text), u"mph");
  using Note = std::pair<int, int>;
  // The exact order: focus moves from the focused edit, the list opens, the choice is confirmed,
  // the list closes, and only then is the change reported.
  EXPECT_EQ(g.TakeNotes(), (std::vector<Note>{{Id::kFocusedEdit, EN_KILLFOCUS},
                                               {Id::kDropList, CBN_SETFOCUS},
                                               {Id::kDropList, CBN_DROPDOWN},
                                               {Id::kDropList, CBN_SELENDOK},
                                               {Id::kDropList, CBN_CLOSEUP},
                                               {Id::kDropList, CBN_SELCHANGE}}));

  // F4 opens it; Up and Enter choose the item above.
  ASSERT_TRUE(Call("key 0x73"));
  // Up then Return, taken by the list's loop, move the choice from 3 to 2 and confirm it.
  WhileDropped(combo, [&](HWND) { Call("key up return"); });
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // A tap outside the list closes it and goes nowhere else.
  ASSERT_TRUE(Call("key 0x73"));
  // A tap on another control closes the list without choosing and leaves focus on the combo box.
  WhileDropped(combo, [&](HWND) { Tap(g.Centre(Id::kEdit)); });
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), combo);
  // Closed, the arrows choose.
  ASSERT_TRUE(Call("key down"));
  PumpUntilQuiet();
  // With the list closed, Down moved the choice from 2 to 3 directly.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  const auto notes = g.TakeNotes();
  // Counted since the notes taken above: one change from Up and Return, one from Down; the tap
  // outside gives the one cancel.
  EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{Id::kDropList, CBN_SELCHANGE}), 2);
  EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{Id::kDropList, CBN_SELENDCANCEL}), 1);
}

TEST_F(EditControlsOnScreen, ListBoxTakesTapsDoubleTapsAndKeys) {
  ASSERT_TRUE(StartScreen());
  ControlGallery g;
  PumpUntilQuiet();
  HWND list = g.Control(Id::kList);
  RECT r{};
  GetWindowRect(list, &r);
  const LRESULT row = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  // Middle of the first row: below the scaled 1-pixel border by half an item's height.
  const POINT first{(r.left + r.right) / 2, r.top + ControlGallery::Scaled(1) + static_cast<int>(row) / 2};
  // Two taps at one point make a double tap: the first selects row 0, the second adds LBN_DBLCLK.
  ASSERT_TRUE(Tap(first));
  ASSERT_TRUE(Tap(first));
  PumpUntilQuiet();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(GetFocus(), list);
  // Two Downs move from row 0 to row 2, one change each.
  ASSERT_TRUE(Call("key down down"));
  PumpUntilQuiet();
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  using Note = std::pair<int, int>;
  const auto notes = g.TakeNotes();
  std::vector<Note> mine;
  // Other controls' notes, such as the focused edit losing focus, are dropped before comparing.
  for (const Note& n : notes)
    if (n.first == Id::kList) mine.push_back(n);
  EXPECT_EQ(mine, (std::vector<Note>{{Id::kList, LBN_SETFOCUS},
                                     {Id::kList, LBN_SELCHANGE},
                                     {Id::kList, LBN_DBLCLK},
                                     {Id::kList, LBN_SELCHANGE},
                                     {Id::kList, LBN_SELCHANGE}}));
}

}  // namespace
}  // namespace qor::test
