// The options sheet's Cache page: a folder chosen in the folder chooser and extended by typing
// becomes the cache folder when the sheet is confirmed, with the satellite images moved; the
// cache emptied on a Yes; an empty folder refused with nothing written.
#include "device_shapes.h"
#include "options_screen.h"
#include "picture_probes.h"

#include "dialogs/folder_tree.h"
#include "filecache/file_cache.h"

#include <win/message_box.h>
#include <win/shell.h>
#include <win/tree_view.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFolder = 1214, kBrowse = 1212, kSize = 1218, kClear = 1221;

class CachePage : public OptionsScreen {
 protected:
  // "\Old Cache\" holding two satellite images of 2000 and 100 bytes.
  void MakeOldCache() {
    PutSetting(u"Cache Dir", u"\\Old Cache\\");
    fs::create_directories(device_.HostPath("Old Cache/SatelliteImages"));
    CFileCache cache;
    ASSERT_TRUE(cache.SetFolder(u"\\Old Cache\\SatelliteImages\\"));
    const BYTE picture[2000] = {1, 2, 3};
    first_ = cache.AddData(0, 0, u"first", picture, sizeof picture, 0);
    second_ = cache.AddData(0, 0, u"second", picture, 100, 0);
    ASSERT_NE(first_, 0u);
    ASSERT_NE(second_, 0u);
  }
  // Taps just inside the right end of the folder field (the caret goes to the text's end).
  bool TapFolderEnd() {
    RECT r{};
    GetWindowRect(PageControl(kFolder), &r);
    return TapAt(POINT{r.right - 4, (r.top + r.bottom) / 2});
  }
  // Taps the label of the root's child named `name` in the chooser's tree.
  bool TapTreeItem(HWND tree, const std::u16string& name) {
    for (HTREEITEM item = TreeView_GetChild(tree, TreeView_GetRoot(tree)); item; item = TreeView_GetNextSibling(tree, item)) {
      if (FolderTreeItemText(tree, item) != name) continue;
      RECT r{};
      std::memcpy(&r, &item, sizeof item);  // the item goes in, its rectangle comes out
      if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return false;
      POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(tree, &middle);
      return TapAt(middle);
    }
    return false;
  }

  DWORD first_ = 0;
  DWORD second_ = 0;
};

TEST_F(CachePage, AChosenAndTypedFolderIsMadeStoredAndGetsTheImages) {
  UseScreen(480, 640, 192);
  MakeOldCache();
  fs::create_directories(device_.HostPath("Storage/Maps"));
  Open(2);
  EXPECT_EQ(Text(PageControl(kFolder)), u"\\Old Cache\\");
  EXPECT_EQ(Text(PageControl(kSize)), u"2 KB");
  EXPECT_EQ(Text(PageControl(kClear)), u"Clear") << "translated by the language file";
  EXPECT_EQ(ScreenHash("options_cache_480x640"), 5281439013703687216ull);

  ASSERT_TRUE(TapWindow(PageControl(kBrowse)));
  const HWND chooser = WaitForOpened(ui::OpenedKind::Dialog, 1);
  ASSERT_NE(chooser, nullptr);
  Call("idle 300 10000");
  const HWND tree = GetDlgItem(chooser, 1000);
  EXPECT_EQ(ScreenHash("options_folder_chooser_480x640"), 3101011045821127301ull);
  ASSERT_TRUE(TapTreeItem(tree, u"Storage"));
  EXPECT_TRUE(SoftKeyEnabled(chooser, IDOK));
  ASSERT_TRUE(Keys("f1"));  // OK, the left soft key
  for (int i = 0; i < 200 && IsWindow(chooser); ++i) Call("idle 50 1000");
  EXPECT_EQ(Text(PageControl(kFolder)), u"\\Storage\\");

  ASSERT_TRUE(TapFolderEnd());
  ASSERT_TRUE(Keys("w x"));
  EXPECT_EQ(Text(PageControl(kFolder)), u"\\Storage\\wx");
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Ends());
  EXPECT_EQ(GetTextSetting(u"Cache Dir"), u"\\Storage\\wx\\");
  const fs::path moved = device_.HostPath("Storage/wx/SatelliteImages");
  EXPECT_TRUE(fs::exists(moved / std::to_string(first_)));
  EXPECT_TRUE(fs::exists(moved / std::to_string(second_)));
  EXPECT_FALSE(fs::exists(device_.HostPath("Old Cache"))) << "the emptied old folder is removed";
  EXPECT_EQ(Posts(), (std::vector<std::string>{"today 1029 0 0", "weather 1130 1 0"}));
}

TEST_F(CachePage, ClearingAsksFirstAndAnEmptyFolderIsRefusedWithNothingWritten) {
  UseScreen(240, 320, 96);
  MakeOldCache();
  Open(2);
  EXPECT_EQ(ScreenHash("options_cache_240x320"), 9501129598048897237ull);
  const fs::path images = device_.HostPath("Old Cache/SatelliteImages");

  ui::ScriptMessageBoxAnswers({IDNO});
  ASSERT_TRUE(TapWindow(PageControl(kClear)));
  EXPECT_TRUE(fs::exists(images / std::to_string(first_))) << "declined";
  EXPECT_EQ(Text(PageControl(kSize)), u"2 KB");

  ASSERT_TRUE(TapFolderEnd());
  ASSERT_TRUE(Keys("z"));
  ui::ScriptMessageBoxAnswers({IDYES});
  ASSERT_TRUE(TapWindow(PageControl(kClear)));
  EXPECT_FALSE(fs::exists(images / std::to_string(first_)));
  EXPECT_EQ(Text(PageControl(kSize)), u"0 bytes");
  EXPECT_EQ(Text(PageControl(kFolder)), u"\\Old Cache\\") << "the refresh puts the shown folder back";

  ASSERT_TRUE(TapFolderEnd());
  ASSERT_TRUE(Keys("backspace backspace backspace backspace backspace backspace backspace backspace backspace "
                   "backspace backspace backspace"));
  EXPECT_EQ(Text(PageControl(kFolder)), u"");
  ui::ScriptMessageBoxAnswers({IDOK});
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Ends()) << "the sheet closes after the refusal";
  EXPECT_EQ(GetTextSetting(u"Cache Dir"), u"\\Old Cache\\");
  const std::vector<std::string> boxes = ui::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "QOR Weather|Are you sure you want to clear the cache?|7");
  EXPECT_EQ(boxes[2], "QOR Weather|Invalid cache folder name!|1");
  EXPECT_EQ(Posts(), (std::vector<std::string>{"today 1029 0 0", "weather 1130 1 0"}));
}

// With the input panel up the page is shorter than its controls: in landscape and on square
// screens "Satellite Images" and Clear lie under the tabs. The page's scroll bar brings them up,
// the title band moving with them, and Clear then takes a tap, though its press lowers the panel
// and moves it down before the pen is lifted.
struct PanelShape {
  int width, height, dpi;
  const char* name;
  uint64_t scrolled;
};

class CachePageUnderThePanel : public CachePage, public ::testing::WithParamInterface<PanelShape> {
 protected:
  // The page's own bar: its down arrow is the bar's lowest square.
  bool TapScrollDown() {
    const RECT page = OnScreen(Page());
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    return TapAt(POINT{page.right - bar / 2, page.bottom - bar / 2});
  }
  bool ShowsWhole(HWND control) {
    const RECT r = OnScreen(control), page = OnScreen(Page());
    return r.top >= page.top && r.bottom <= page.bottom;
  }
  // A tap as a person's pen makes it: lifted once the press has been handled (Clear's focus lowers
  // the panel and the page moves down under the pen in the meantime).
  bool TapAndLiftLater(HWND window) {
    const RECT r = OnScreen(window);
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return Call("pen down " + at) && Call("idle 200 10000") && Call("pen up " + at) && Call("idle 200 10000");
  }
};

TEST_P(CachePageUnderThePanel, TheScrollBarBringsClearAboveTheTabs) {
  const PanelShape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  MakeOldCache();
  Open(2);
  ASSERT_TRUE(TapFolderEnd());  // the folder field takes the focus: the panel rises
  const HWND page = Page(), clear = PageControl(kClear), tabs = PropSheet_GetTabControl(sheet_);
  ASSERT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_VSCROLL) << "the page's controls do not fit: it has a bar";
  EXPECT_GT(OnScreen(clear).bottom, OnScreen(tabs).top) << "Clear starts under the tabs";
  EXPECT_TRUE(ShowsWhole(PageControl(kFolder))) << "the focused field is in view";

  for (int taps = 0; taps < 40 && !ShowsWhole(clear); ++taps) ASSERT_TRUE(TapScrollDown());
  ASSERT_TRUE(ShowsWhole(clear));
  EXPECT_LE(OnScreen(clear).bottom, OnScreen(tabs).top);
  const Picture scrolled = Shot(std::string("options_cache_scrolled_") + shape.name);
  EXPECT_EQ(scrolled.Hash(), shape.scrolled) << "picture changed: see pictures/options_cache_scrolled_" << shape.name << ".png";

  ui::ScriptMessageBoxAnswers({IDNO});
  ASSERT_TRUE(TapAndLiftLater(clear));
  const std::vector<std::string> boxes = ui::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u) << "the tap reached Clear";
  EXPECT_EQ(boxes[0], "QOR Weather|Are you sure you want to clear the cache?|7");
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

INSTANTIATE_TEST_SUITE_P(Shapes, CachePageUnderThePanel,
                         ::testing::Values(PanelShape{320, 240, 96, "320x240", 17791584761190117819ull},
                                           PanelShape{640, 480, 192, "640x480", 4715204091820637218ull},
                                           PanelShape{320, 320, 131, "320x320", 15249825556866177404ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

// At every shape, with the input panel down and up, each control of the page shows whole inside
// the page's visible area (above the tabs and the panel) or not at all: the part of a control the
// page's edge crosses shows only the page's ground and a tap there does not reach it. Scrolling
// down to the bar's end shows every control whole on the way.
using EdgeShape = DeviceShape;

class CachePageEdges : public CachePage, public ::testing::WithParamInterface<EdgeShape> {
 protected:
  // The page's visible area on the screen: its client area, left of its bar.
  RECT View() const {
    RECT c{};
    GetClientRect(Page(), &c);
    MapWindowPoints(Page(), nullptr, reinterpret_cast<POINT*>(&c), 2);
    return c;
  }
  SCROLLINFO Bar() const {
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Page(), SB_VERT, &bar);
    return bar;
  }
  bool AtBarsEnd() const {
    const SCROLLINFO bar = Bar();
    return !(GetWindowLongW(Page(), GWL_STYLE) & WS_VSCROLL) || bar.nPos >= bar.nMax + 1 - static_cast<int>(bar.nPage);
  }
  bool TapScrollDown() {
    const RECT page = OnScreen(Page());
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    return TapAt(POINT{page.right - bar / 2, page.bottom - bar / 2});
  }
  // The screen as it stands; notes the controls that show whole.
  void ExpectWholeOrOutOfSight(const std::string& when, std::set<HWND>* seenWhole) {
    SCOPED_TRACE(when);
    const Picture shot = Shot(std::string("options_cache_edges_") + GetParam().name + "_" + when);
    const RECT view = View();
    ASSERT_GT(view.bottom, view.top);
    const COLORREF ground = CommonColour(shot, view);  // the page's
    for (HWND child = GetWindow(Page(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      const RECT r = OnScreen(child);
      if (r.top >= view.top && r.bottom <= view.bottom) {
        seenWhole->insert(child);
        continue;
      }
      RECT shown{};
      if (!IntersectRect(&shown, &r, &view)) continue;  // wholly out of the view
      const std::u16string text = Text(child);
      const std::string name(text.begin(), text.end());
      EXPECT_EQ(PixelsOtherThan(shot, shown, ground), 0) << "control " << GetDlgCtrlID(child) << " \"" << name << "\" shows cut by the page's edge (rows "
                          << r.top << ".." << r.bottom << ", view " << view.top << ".." << view.bottom << ")";
      const POINT middle{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
      EXPECT_NE(WindowFromPoint(middle), child) << "a tap reaches the cut control " << GetDlgCtrlID(child) << " \"" << name << "\"";
    }
  }
  // From the top to the bar's end, one tap on the down arrow at a time.
  void ScrollThrough(const std::string& when, std::set<HWND>* seenWhole) {
    ExpectWholeOrOutOfSight(when + "_0", seenWhole);
    for (int taps = 1; taps < 60 && !AtBarsEnd(); ++taps) {
      ASSERT_TRUE(TapScrollDown());
      ExpectWholeOrOutOfSight(when + "_" + std::to_string(taps), seenWhole);
    }
    EXPECT_TRUE(AtBarsEnd());
  }
  void ExpectAllSeenWhole(const std::set<HWND>& seenWhole) {
    const RECT view = View();
    for (HWND child = GetWindow(Page(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const RECT r = OnScreen(child);
      if (IsWindowVisible(child) && r.bottom - r.top <= view.bottom - view.top) {
        EXPECT_TRUE(seenWhole.count(child)) << "control " << GetDlgCtrlID(child) << " never showed whole";
      }
    }
  }
};

TEST_P(CachePageEdges, EveryControlShowsWholeOrNotAtAllAndScrollingShowsEachWhole) {
  const EdgeShape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  MakeOldCache();
  Open(2);  // the folder field has the focus: the panel is up
  ASSERT_LE(View().bottom, OnScreen(PropSheet_GetTabControl(sheet_)).top) << "the page ends above the tabs";
  std::set<HWND> seenWhole;
  ScrollThrough("panel_up", &seenWhole);
  ExpectAllSeenWhole(seenWhole);

  // The panel lowered (as by its button in the menu bar), the page back at its top.
  const int viewWithPanel = View().bottom - View().top;
  SendMessageW(Page(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
  ASSERT_TRUE(SHSipPreference(sheet_, SIP_DOWN));
  Call("idle 300 10000");
  ASSERT_GT(View().bottom - View().top, viewWithPanel) << "the page grew as the panel went down";
  seenWhole.clear();
  ScrollThrough("panel_down", &seenWhole);
  ExpectAllSeenWhole(seenWhole);
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

INSTANTIATE_TEST_SUITE_P(Shapes, CachePageEdges,
                         ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

// The cache's size shows on one line and whole, after the text of "Satellite Images:" on its row
// or, where the row has no room for it, under the label; never into the label or Clear. At every
// shape with the input panel up (the page scrolled to the row) and down, for sizes of several
// digits too, up to the widest the page shows ("1000 bytes").
class CachePageSize : public CachePage, public ::testing::WithParamInterface<DeviceShape> {
 protected:
  int S(int px96) const { return AtDpi(px96, GetParam().dpi); }
  // "\Old Cache\" holding one satellite image of that many bytes.
  void MakeCacheOf(size_t bytes) {
    PutSetting(u"Cache Dir", u"\\Old Cache\\");
    fs::create_directories(device_.HostPath("Old Cache/SatelliteImages"));
    CFileCache cache;
    ASSERT_TRUE(cache.SetFolder(u"\\Old Cache\\SatelliteImages\\"));
    const std::vector<BYTE> picture(bytes, 7);
    ASSERT_NE(cache.AddData(0, 0, u"big", picture.data(), static_cast<DWORD>(bytes), 0), 0u);
  }
  // The width of a window's text in its own font.
  static int TextWidth(HWND window) {
    const std::u16string text = Text(window);
    HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return extent.cx;
  }
  HWND ChildWithText(const std::u16string& text) const {
    for (HWND child = GetWindow(Page(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (Text(child) == text) return child;
    return nullptr;
  }
  // Where a window's text is painted: from its left, as wide as the text.
  static RECT TextBox(HWND window) {
    RECT r = OnScreen(window);
    r.right = r.left + TextWidth(window);
    return r;
  }
  static bool Within(const RECT& a, const RECT& b, int distance) {
    RECT grown = a, overlap{};
    InflateRect(&grown, distance, 0);
    return IntersectRect(&overlap, &grown, &b) != FALSE;
  }
  bool InView(HWND control) const {
    RECT view{};
    GetClientRect(Page(), &view);
    MapWindowPoints(Page(), nullptr, reinterpret_cast<POINT*>(&view), 2);
    const RECT r = OnScreen(control);
    return r.top >= view.top && r.bottom <= view.bottom;
  }
  bool TapScrollDown() {
    const RECT page = OnScreen(Page());
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    return TapAt(POINT{page.right - bar / 2, page.bottom - bar / 2});
  }
  void ExpectOneWholeLine(const std::string& when, const char16_t* shown) {
    SCOPED_TRACE(when);
    const HWND size = PageControl(kSize), clear = PageControl(kClear), label = ChildWithText(u"Satellite Images:");
    ASSERT_NE(label, nullptr) << "no \"Satellite Images:\"";
    for (int taps = 0; taps < 40 && !(InView(size) && InView(clear) && InView(label)); ++taps) ASSERT_TRUE(TapScrollDown());
    ASSERT_TRUE(InView(size) && InView(clear) && InView(label)) << "the row never shows whole";
    EXPECT_EQ(Text(size), shown);
    RECT inside{};
    GetClientRect(size, &inside);
    EXPECT_GE(inside.right, TextWidth(size)) << "the size is wrapped or cut: " << inside.right << " pixels for its "
                                             << TextWidth(size);
    const RECT sizeText = TextBox(size), labelText = TextBox(label), clearAt = OnScreen(clear);
    EXPECT_TRUE(sizeText.left >= labelText.right || sizeText.top >= labelText.bottom) << "neither after its label nor under it";
    EXPECT_FALSE(Within(sizeText, labelText, S(3))) << "the size runs into its label's text";
    EXPECT_FALSE(Within(sizeText, clearAt, S(3))) << "the size runs into Clear";
    const Picture shot = Shot("options_cache_size_" + std::string(GetParam().name) + "_" + when);
    EXPECT_GE(LastInkColumn(shot, sizeText), sizeText.left) << "no size painted";
    if (sizeText.top < clearAt.bottom && sizeText.bottom > clearAt.top) {
      // On Clear's row: from the size's left to Clear, ink ends short of Clear.
      const RECT row{sizeText.left, sizeText.top, clearAt.left, sizeText.bottom};
      EXPECT_LE(LastInkColumn(shot, row) + S(3), clearAt.left) << "the size's painted text runs into Clear";
    }
  }
};

TEST_P(CachePageSize, TheSizeShowsOnOneLineBetweenItsLabelAndClear) {
  const DeviceShape& shape = GetParam();
  const struct {
    size_t bytes;
    const char16_t* shown;
  } sizes[] = {{740 * 1024 + 100, u"740 KB"}, {1000, u"1000 bytes"}};
  UseScreen(shape.width, shape.height, shape.dpi);
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::string(size.shown, size.shown + std::char_traits<char16_t>::length(size.shown)));
    fs::remove_all(device_.HostPath("Old Cache"));
    MakeCacheOf(size.bytes);
    Open(2);  // the folder field has the focus: the panel is up
    ExpectOneWholeLine(std::to_string(size.bytes) + "_panel_up", size.shown);
    SendMessageW(Page(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    ASSERT_TRUE(SHSipPreference(sheet_, SIP_DOWN));
    Call("idle 300 10000");
    ExpectOneWholeLine(std::to_string(size.bytes) + "_panel_down", size.shown);
    PostMessageW(sheet_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, CachePageSize, ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

}  // namespace
}  // namespace qor::test
