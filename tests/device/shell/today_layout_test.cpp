// The Today item's layout at every shape of the device, in every view mode: the item is drawn in
// this process (as the shell draws it) over a device whose service fetched Berlin's forecast, and
// every text and picture it drew is checked: inside the item's visible width and height, none
// over another, and no text shortened with "..." (Berlin, its clock and its days all have room;
// a date too long for its room leaves out its year). The device's clock is the real one: in a
// month of one digit the whole date may fit where December's does not.
#include "today_device.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "today_globals.h"
#include "today_view.h"
#include "today_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace qor::test {
namespace {

struct Shape {
  int width, height, dpi;
};

struct Mode {
  DWORD views;  // "Views options": the mode in bits 0-3, the time view in bits 4-6
  const char* name;
};

std::string Describe(const TODAY_BOX& box) {
  std::ostringstream out;
  out << (box.kind == BOX_TEXT ? "text \"" : "picture") ;
  if (box.kind == BOX_TEXT)
    for (const WCHAR* c = box.text; *c; ++c) out << static_cast<char>(*c < 128 ? *c : '?');
  if (box.kind == BOX_TEXT) out << "\"";
  out << " of column " << box.column << " at (" << box.rect.left << ", " << box.rect.top << ")-(" << box.rect.right
      << ", " << box.rect.bottom << ")";
  return out.str();
}

class TodayLayout : public TodayDevice {
 protected:
  // The view of a new item window on a parent as wide as the screen; null when it did not start.
  CTodayView* Start(const Shape& shape) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"TodayLayoutParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"TodayLayoutParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, shape.width, shape.height,
                              nullptr, nullptr, nullptr, nullptr);
    item_ = CreateTodayWindow(parent_);
    return item_ ? CTodayView::Current() : nullptr;
  }
  void Stop() {
    if (item_) DestroyWindow(item_);
    if (parent_) DestroyWindow(parent_);
    item_ = parent_ = nullptr;
  }
  // Draws the item until its day columns show pictures (the stored forecast has been read).
  bool DrawWithForecast(CTodayView* view) {
    for (int i = 0; i < 200; ++i) {
      view->Reload(true);
      view->RepaintNow();
      int pictures = 0;
      for (const TODAY_BOX& box : view->DrawnBoxes()) pictures += box.kind == BOX_PICTURE && box.column >= 0 && box.column < 100;
      if (view->DayColumns() > 0 && pictures >= view->DayColumns()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void TearDown() override {
    Stop();
    TodayDevice::TearDown();
  }
  HWND parent_ = nullptr, item_ = nullptr;
};

// One device per shape: the screen's class (its metrics) is the device's, read once.
class TodayLayoutAtShape : public TodayLayout, public ::testing::WithParamInterface<Shape> {};

TEST_P(TodayLayoutAtShape, EveryBoxIsInsideTheItemNoneOverAnotherAndNoTextIsCut) {
  const Shape shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  InstallItem();
  UseTodayClientIdentity();
  FollowCity(kBerlin, u"Berlin", u"DE", -60, -60);
  ASSERT_TRUE(WaitForFetchesAbove(0)) << "the service never fetched Berlin";
  const Mode modes[] = {{0x10, "Normal, time left"}, {0x11, "Wide, time left"},   {0x12, "Narrow, time left"},
                        {0x13, "Multiline"},         {0x14, "Detailed, time left"}, {0x20, "Normal, time on top"},
                        {0x21, "Wide, time on top"}, {0x22, "Narrow, time on top"}, {0x24, "Detailed, time on top"},
                        {0x02, "Narrow, no time"}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    SetViewsOptions(mode.views);
    CTodayView* view = Start(shape);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(DrawWithForecast(view)) << "no forecast drawn";
    const int width = view->ItemWidth(), height = view->ItemHeight();
    const std::vector<TODAY_BOX> boxes = view->DrawnBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
      const RECT& r = boxes[i].rect;
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height)
          << Describe(boxes[i]) << " is not inside the item of " << width << " x " << height;
      // Where the day columns leave the clock no room for the whole date, it leaves out its year.
      EXPECT_FALSE(boxes[i].cut) << Describe(boxes[i]) << " is cut: columns of " << view->ColumnWidth()
                                 << ", at least " << view->MinColumnWidth();
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        RECT both{};
        EXPECT_FALSE(IntersectRect(&both, &r, &boxes[j].rect)) << Describe(boxes[i]) << " is over " << Describe(boxes[j]);
      }
    }
    Stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TodayLayoutAtShape,
                         ::testing::Values(Shape{240, 320, 96}, Shape{480, 640, 192}, Shape{320, 240, 96},
                                           Shape{640, 480, 192}, Shape{240, 240, 96}, Shape{480, 480, 192},
                                           Shape{320, 320, 131}, Shape{480, 800, 192}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace qor::test
