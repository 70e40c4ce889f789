// The Units and Cache pages at the eight screen shapes, as painted: each label's text stands on
// the line of its list's text (the tops of their capitals on one row), no label runs into its
// list, and a long cache folder opens showing its beginning; the folder chooser that Browse opens
// is titled and keyed as the pages are, and Clear's question shows whole on the screen.
// The pages and the chooser are pinned.
#include "options_screen.h"
#include "picture_probes.h"

#include <win/controls.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <string>

namespace qor::test {
namespace {

constexpr int kTemperature = 1019, kPressure = 1021, kFolder = 1214;

constexpr int kBrowse = 1212, kClear = 1221, kChooserTree = 1000;

struct Shape {
  int width, height, dpi;
  const char* name;
  uint64_t units, cache, chooser;
};

class OptionsPageShapes : public OptionsScreen, public ::testing::WithParamInterface<Shape> {
 protected:
  int S(int px96) const { return AtDpi(px96, GetParam().dpi); }
  // The static label left of `field` on its row.
  HWND LabelOf(HWND field) const {
    const RECT f = OnScreen(field);
    for (HWND child = GetWindow(Page(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[16] = {};
      GetClassNameW(child, name, 16);
      const RECT r = OnScreen(child);
      if (_wcsicmp(name, u"STATIC") == 0 && r.right <= f.left + S(2) && r.bottom > f.top && r.top < f.bottom) return child;
    }
    return nullptr;
  }
  // Where the text of a drop-down list is painted: inside its frame, left of its arrow button.
  RECT ListText(HWND list) const {
    RECT r = OnScreen(list);
    return RECT{r.left + S(5), r.top + S(3), r.right - S(16), r.bottom - S(3)};
  }
};

TEST_P(OptionsPageShapes, LabelsShareTheirListsLineAndTheCacheFolderShowsItsStart) {
  const Shape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  PutSetting(u"Units", 0x110);
  PutSetting(u"Cache Dir", u"\\Program Files\\Qor Weather\\Satellite Image Cache\\");
  Open();
  const Picture units = Shot(std::string("options_units_") + shape.name);
  // "Temperature:" beside "Celsius", "Pressure:" beside "mmHg": capitals beside ascenders.
  for (int id : {kTemperature, kPressure}) {
    const HWND list = PageControl(id);
    const HWND label = LabelOf(list);
    ASSERT_NE(label, nullptr) << id;
    const RECT labelRect = OnScreen(label);
    const int labelTop = FirstInkRow(units, labelRect);
    const int listTop = FirstInkRow(units, ListText(list));
    ASSERT_GE(labelTop, 0) << id;
    ASSERT_GE(listTop, 0) << id;
    EXPECT_LE(std::abs(labelTop - listTop), S(1)) << "the label's text is not on its list's line";
    const int labelInkRight = LastInkColumn(units, RECT{labelRect.left, labelRect.top, OnScreen(list).left, labelRect.bottom});
    EXPECT_LE(labelInkRight + S(4), OnScreen(list).left) << "the label runs into its list";
  }
  EXPECT_EQ(units.Hash(), shape.units) << "picture changed: see pictures/options_units_" << shape.name << ".png";

  ASSERT_TRUE(TapTab(2));
  Call("idle 300 10000");
  const HWND folder = PageControl(kFolder);
  RECT text{};
  SendMessageW(folder, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  const LRESULT first = SendMessageW(folder, EM_POSFROMCHAR, 0, 0);
  EXPECT_EQ(static_cast<short>(LOWORD(first)), text.left) << "the folder's first character is not in view";
  const Picture cache = Shot(std::string("options_cache_long_") + shape.name);
  // The backslash the path begins with is painted at the field's left.
  const RECT field = OnScreen(folder);
  const RECT start{field.left + text.left, field.top + text.top, field.left + text.left + S(8), field.top + text.bottom};
  EXPECT_GE(FirstInkRow(cache, start), 0) << "nothing painted at the field's start";
  EXPECT_EQ(cache.Hash(), shape.cache) << "picture changed: see pictures/options_cache_long_" << shape.name << ".png";

  ASSERT_TRUE(TapWindow(PageControl(kBrowse)));
  const HWND chooser = WaitForOpened(ui::OpenedKind::Dialog, 1);
  ASSERT_NE(chooser, nullptr);
  Call("idle 300 10000");
  const Picture chosen = Shot(std::string("options_folder_chooser_long_") + shape.name);
  EXPECT_EQ(chosen.Hash(), shape.chooser) << "picture changed: see pictures/options_folder_chooser_long_" << shape.name << ".png";
  // As the pages are: named in the task bar as the program, its title strip over a rule across
  // the screen, OK and Cancel its soft keys (no buttons of its own), and the tree (its side
  // borders just off the screen's edges) from under the rule down to the soft-key bar.
  RECT inside{};
  GetClientRect(chooser, &inside);
  MapWindowPoints(chooser, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  const HWND tree = GetDlgItem(chooser, kChooserTree), bar = SHFindMenuBar(chooser);
  ASSERT_NE(tree, nullptr);
  EXPECT_NE(bar, nullptr) << "no soft-key bar";  // the chooser is closed below either way
  EXPECT_EQ(Text(chooser), u"QOR Weather") << "the task bar does not name the program";
  EXPECT_EQ(SoftKeyText(chooser, IDOK), u"OK");
  EXPECT_EQ(SoftKeyText(chooser, IDCANCEL), u"Cancel");
  EXPECT_EQ(GetDlgItem(chooser, IDOK), nullptr) << "an OK button of its own";
  if (bar) EXPECT_LE(OnScreen(tree).bottom, OnScreen(bar).top) << "the tree runs under the soft-key bar";
  const int rule = inside.top + 24 * shape.dpi / 96;  // 24 pixels at 96 dpi, scaled and cut to whole pixels
  EXPECT_GT(OnScreen(tree).top, rule) << "the tree covers the title's rule";
  for (int x : {S(4), shape.width / 2, shape.width - S(4)}) {
    const COLORREF c = chosen.At(x, rule);
    EXPECT_LT(GetRValue(c) + GetGValue(c) + GetBValue(c), 3 * 96) << "no rule under the title at x " << x;
  }
  EXPECT_GE(FirstInkRow(chosen, RECT{inside.left + S(8), inside.top, inside.left + S(100), rule}), 0) << "no title";
  EXPECT_GE(FirstInkRow(chosen, OnScreen(GetDlgItem(chooser, kChooserTree))), 0) << "an empty tree";
  PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 200 && IsWindow(chooser); ++i) Call("idle 50 1000");
  EXPECT_FALSE(IsWindow(chooser));

  // Clear asks first, in a message box over the page: the box lies whole on the screen under the
  // task bar, its text painted and its Yes and No whole inside it, side by side; No keeps the cache.
  PostMessageW(PageControl(kClear), BM_CLICK, 0, 0);
  const HWND question = WaitForOpened(ui::OpenedKind::MessageBox, 0);
  ASSERT_NE(question, nullptr);
  Call("idle 300 10000");
  const Picture asked = Shot(std::string("options_clear_question_") + shape.name);
  const RECT box = OnScreen(question);
  EXPECT_TRUE(box.left >= 0 && box.top >= S(26) && box.right <= shape.width && box.bottom <= shape.height)
      << "the question is not whole on the screen";
  const RECT yes = OnScreen(GetDlgItem(question, IDYES)), no = OnScreen(GetDlgItem(question, IDNO));
  for (const RECT& button : {yes, no})
    EXPECT_TRUE(button.left >= box.left && button.top >= box.top && button.right <= box.right && button.bottom <= box.bottom)
        << "a button is not whole in the box";
  EXPECT_LE(yes.right, no.left) << "Yes and No overlap";
  EXPECT_GE(FirstInkRow(asked, RECT{box.left, box.top + S(22), box.right, yes.top}), 0) << "no question painted";
  ASSERT_TRUE(TapWindow(GetDlgItem(question, IDNO)));
  for (int i = 0; i < 200 && IsWindow(question); ++i) Call("idle 50 1000");
  EXPECT_FALSE(IsWindow(question));
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

INSTANTIATE_TEST_SUITE_P(Shapes, OptionsPageShapes,
                         ::testing::Values(
                             Shape{240, 320, 96, "240x320", 13536625182510839057ull, 10236780295348657239ull, 572443610996702718ull}, Shape{480, 640, 192, "480x640", 17545734587965235024ull, 12735180772404194709ull, 17724828720921204421ull},
                                           Shape{320, 240, 96, "320x240", 12173584521144116985ull, 5849697604885132411ull, 6896468526816932670ull}, Shape{640, 480, 192, "640x480", 13433987527991681408ull, 16141225757899582083ull, 13620762947959911157ull},
                                           Shape{320, 320, 131, "320x320", 10911620590270350892ull, 15836111113132246803ull, 12275136475965937376ull}, Shape{480, 480, 192, "480x480", 14046626545545038672ull, 12099873589944594232ull, 13251798393208339141ull},
                                           Shape{240, 240, 96, "240x240", 13906561260979635729ull, 16192707740780078469ull, 1896259636991768830ull}, Shape{480, 800, 192, "480x800", 15847938185538499408ull, 10577891144860197269ull, 1863052473179452101ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
