// The Units and Cache pages at the eight screen shapes, as painted: each label's text stands on
// the line of its list's text (the tops of their capitals on one row), no label runs into its
// list, and a long cache folder opens showing its beginning; the folder chooser that Browse opens
// shows its tree and buttons whole inside it, and Clear's question shows whole on the screen.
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
  // Its own OK and Cancel lie whole along its foot, the tree (its side borders just off the
  // screen's edges) from under the title down to them.
  RECT inside{};
  GetClientRect(chooser, &inside);
  MapWindowPoints(chooser, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  const HWND tree = GetDlgItem(chooser, kChooserTree), ok = GetDlgItem(chooser, IDOK), cancel = GetDlgItem(chooser, IDCANCEL);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  for (HWND button : {ok, cancel}) {
    const RECT r = OnScreen(button);
    EXPECT_TRUE(r.left >= inside.left && r.top >= inside.top && r.right <= inside.right && r.bottom <= inside.bottom)
        << GetDlgCtrlID(button) << " is not whole in the chooser";
  }
  EXPECT_LE(OnScreen(tree).bottom, OnScreen(ok).top) << "the tree runs under the buttons";
  EXPECT_GE(OnScreen(tree).top, inside.top);
  EXPECT_LE(OnScreen(ok).right, OnScreen(cancel).left) << "OK and Cancel overlap";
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
                             Shape{240, 320, 96, "240x320", 12379841525949040028ull, 6612422508325730714ull, 6867694461283747383ull}, Shape{480, 640, 192, "480x640", 1272899381683001757ull, 3374872930273312008ull, 15531131411664883999ull},
                                           Shape{320, 240, 96, "320x240", 16860946229182953052ull, 3909546645671987438ull, 1140765144183335415ull}, Shape{640, 480, 192, "640x480", 4845218534599796573ull, 13116588249142763534ull, 17039195534760600543ull},
                                           Shape{320, 320, 131, "320x320", 2469887595844136566ull, 15186177419314215297ull, 16614812488908410814ull}, Shape{480, 480, 192, "480x480", 16220535412972357021ull, 14309610848170566581ull, 10552782634261968159ull},
                                           Shape{240, 240, 96, "240x240", 12749777604417836700ull, 1922818379885425544ull, 17145416743707900215ull}, Shape{480, 800, 192, "480x800", 18021847052965817757ull, 1217583302729314568ull, 3418894648142998815ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
