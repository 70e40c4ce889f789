// The custom-city dialog scrolled from its top to the end of its bar at the eight screen shapes,
// with the input panel as the dialog leaves it (up, except on square screens): at every step its
// title band shows whole at the top or not at all, and each row's label shows only with its field
// whole beside it or under it. A sliver of the title, or "Name:" over a field the edge cut, reads
// as something missing.
#include "add_city_screen.h"
#include "device_shapes.h"
#include "picture_probes.h"
#include "wait_until.h"

#include <win/screen_link.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

namespace qor::test {
namespace {

class CustomCityEdges : public AddCityScreen, public ::testing::WithParamInterface<DeviceShape> {
 protected:
  static RECT ClientOnScreen(HWND window) {
    RECT c{};
    GetClientRect(window, &c);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&c), 2);
    return c;
  }
  static bool Whole(const RECT& r, const RECT& view) { return r.top >= view.top && r.bottom <= view.bottom; }
  bool TapLineDown(HWND dialog) {
    const RECT window = OnScreen(dialog);
    const int x = window.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    return Call("tap " + std::to_string(x) + " " + std::to_string(ClientOnScreen(dialog).bottom - S(4))) &&
           Call("idle 100 10000");
  }
  // The dialog's own ground in a band of the view: the pixels no control covers.
  static std::vector<std::vector<POINT>> GroundRows(HWND dialog, const RECT& band) {
    std::vector<RECT> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (IsWindowVisible(child)) controls.push_back(OnScreen(child));
    std::vector<std::vector<POINT>> rows;
    for (int y = band.top; y < band.bottom; ++y) {
      rows.emplace_back();
      for (int x = band.left; x < band.right; ++x) {
        const POINT p{x, y};
        if (std::none_of(controls.begin(), controls.end(), [&](const RECT& r) { return PtInRect(&r, p); })) rows.back().push_back(p);
      }
    }
    return rows;
  }
  // Pixels of the title's accent colour (the system's highlight) there.
  static int TitleInk(const Picture& shot, const std::vector<std::vector<POINT>>& ground) {
    const COLORREF accent = GetSysColor(COLOR_HIGHLIGHT);
    int ink = 0;
    for (const auto& row : ground)
      for (const POINT& p : row) {
        const COLORREF c = shot.At(p.x, p.y);
        ink += std::abs(GetRValue(c) - GetRValue(accent)) <= 24 && std::abs(GetGValue(c) - GetGValue(accent)) <= 24 &&
               std::abs(GetBValue(c) - GetBValue(accent)) <= 24;
      }
    return ink;
  }
  // A row there dark from one side of the view to the other: the title's rule.
  static bool HasRule(const Picture& shot, const std::vector<std::vector<POINT>>& ground, int width) {
    for (const auto& row : ground) {
      if (static_cast<int>(row.size()) * 10 < width * 9) continue;  // crossed by a control
      int dark = 0;
      for (const POINT& p : row) {
        const COLORREF c = shot.At(p.x, p.y);
        dark += GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
      }
      if (dark * 10 >= static_cast<int>(row.size()) * 9) return true;
    }
    return false;
  }
};

TEST_P(CustomCityEdges, TheTitleAndEachLabelShowWithTheirRowOrNotAtAll) {
  const DeviceShape& shape = GetParam();
  ASSERT_NE(StartSheet(shape.width, shape.height, shape.dpi), nullptr);
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const bool square = shape.width == shape.height;
  ASSERT_TRUE(WaitUntil([&] { return square || screen_link::InputPanelUp(); })) << "the panel rises";
  ASSERT_TRUE(Call("idle 300 10000"));
  // Each row's label and its field: the name's edit and the drop lists beside their labels, the
  // zone's list on its own line under its label, the degrees' edits of the position's rows.
  const struct {
    const char16_t* text;
    const char16_t* fieldClass;
    int field;  // the nth of its class, from the top left
  } rows[] = {
      {u"Name:", u"Edit", 0},         {u"Country:", u"ComboBox", 0}, {u"State:", u"ComboBox", 1},
      {u"Timezone:", u"ComboBox", 2}, {u"Latitude:", u"Edit", 1},    {u"Longitude:", u"Edit", 3},
  };
  const int band = S(23);  // the title band's height
  const HWND name = ChildOf(dialog, u"Edit", 0);
  const int nameAtTheTop = OnScreen(name).top;  // (the bar's position is the dialog's process's)
  bool scrolled = false;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const Picture shot = Shot(std::string("add_city_custom_city_edges_") + shape.name + "_" + std::to_string(step));
    const RECT view = ClientOnScreen(dialog);
    const RECT top{view.left, view.top, view.right - S(2), std::min<LONG>(view.top + band + S(2), view.bottom)};
    const auto bandGround = GroundRows(dialog, top);
    if (OnScreen(name).top == nameAtTheTop) {
      EXPECT_GT(TitleInk(shot, bandGround), S(20)) << "no title at the dialog's top";
      EXPECT_TRUE(HasRule(shot, bandGround, top.right - top.left)) << "no rule under the title";
    } else {
      EXPECT_EQ(TitleInk(shot, bandGround), 0) << "a sliver of the title band";
      EXPECT_FALSE(HasRule(shot, bandGround, top.right - top.left)) << "the title's rule shows without its title";
    }
    const COLORREF ground = CommonColour(shot, view);
    for (const auto& row : rows) {
      HWND label = nullptr;
      for (int i = 0; HWND each = ChildOf(dialog, u"Static", i); ++i)
        if (Text(each) == row.text) label = each;
      ASSERT_NE(label, nullptr);
      const RECT at = OnScreen(label), field = OnScreen(ChildOf(dialog, row.fieldClass, row.field));
      RECT shown{};
      if (!IntersectRect(&shown, &at, &view) || InkPixels(shot, shown, ground) == 0) continue;
      const std::string text(row.text, row.text + std::char_traits<char16_t>::length(row.text));
      EXPECT_TRUE(Whole(at, view)) << text << " shows cut by the dialog's edge";
      EXPECT_TRUE(Whole(field, view)) << text << " shows without its field (rows " << field.top << ".." << field.bottom
                                      << ", view " << view.top << ".." << view.bottom << ")";
    }
    if (!(GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL)) break;
    const int before = OnScreen(name).top;
    ASSERT_TRUE(TapLineDown(dialog));
    if (OnScreen(name).top == before) break;  // the bar's end
    scrolled = true;
  }
  EXPECT_EQ(scrolled, (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL) != 0) << "a bar that did not scroll";
  ASSERT_TRUE(SoftKey(1));  // the dialog's Cancel
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CustomCityEdges, ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

}  // namespace
}  // namespace qor::test
