// The Today item's layout at every shape of the device, in every view mode: the item is drawn in
// this process (as the shell draws it) over a device whose service fetched Berlin's forecast, and
// every text and picture it drew is checked: inside the item's visible width and height, none
// over another, and no text shortened with "..." (Berlin, its clock and its days all have room;
// a date too long for its room leaves out its year). The device's clock is the real one: in a
// month of one digit the whole date may fit where December's does not.
#include "device_shapes.h"
#include "today_device.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "today_globals.h"
#include "today_view.h"
#include "today_window.h"

#include <win/today.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace qor::test {
namespace {

using Shape = DeviceShape;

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
  // The item as the last render drew it, kept in the tests' picture folder for people to look at.
  static void KeepItem(const CTodayView* view, const std::string& name) {
    const int width = view->ItemWidth(), height = view->ItemHeight();
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const COLORREF c = GetPixel(view->ImageDC(), x, y);
        rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return;
    std::vector<uint8_t> png(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) Keep(png, name);
  }
  // The view of a new item window on a parent as wide as the screen; null when it did not start.
  // The parent stands in for the Today screen (its class "Worker"): it gives the item the home
  // screen's colours and paints its ground under it, so the kept pictures look as on the device.
  static LRESULT CALLBACK TodayScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TODAYM_GETCOLOR)
      return wParam == TODAYCOLOR_HIGHLIGHT ? RGB(40, 86, 153) : RGB(255, 255, 255);
    if (message == TODAYM_DRAWWATERMARK) {
      const auto* info = reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam);
      HBRUSH ground = CreateSolidBrush(RGB(32, 48, 80));
      if (info && info->hdc) FillRect(info->hdc, &info->rc, ground);
      DeleteObject(ground);
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  CTodayView* Start(const Shape& shape) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TodayScreenProc;
    wc.lpszClassName = u"Worker";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"Worker", u"", WS_POPUP | WS_VISIBLE, 0, 0, shape.width, shape.height, nullptr,
                              nullptr, nullptr, nullptr);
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
    std::string file = "today_item_" + std::to_string(shape.width) + "x" + std::to_string(shape.height) + "_";
    for (const char* c = mode.name; *c; ++c) file += std::isalnum(static_cast<unsigned char>(*c)) ? static_cast<char>(std::tolower(*c)) : '_';
    KeepItem(view, file + ".png");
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

// Normal and Narrow at every shape: a day's icon stands nearer its own texts (right of it) than
// the texts of the day before (left of it), so that it reads as its own day's.
TEST_P(TodayLayoutAtShape, EachDaysIconStandsNearerItsOwnTextsThanTheDayBefores) {
  const Shape shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  InstallItem();
  UseTodayClientIdentity();
  FollowCity(kBerlin, u"Berlin", u"DE", -60, -60);
  ASSERT_TRUE(WaitForFetchesAbove(0)) << "the service never fetched Berlin";
  const Mode modes[] = {{0x10, "Normal, time left"}, {0x12, "Narrow, time left"}, {0x20, "Normal, time on top"},
                        {0x22, "Narrow, time on top"}, {0x02, "Narrow, no time"}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    SetViewsOptions(mode.views);
    CTodayView* view = Start(shape);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(DrawWithForecast(view)) << "no forecast drawn";
    const int columns = view->DayColumns();
    std::vector<RECT> icon(columns, RECT{}), texts(columns, RECT{INT_MAX, 0, INT_MIN, 0});
    for (const TODAY_BOX& box : view->DrawnBoxes()) {
      if (box.column < 0 || box.column >= columns) continue;
      if (box.kind == BOX_PICTURE) icon[box.column] = box.rect;
      if (box.kind != BOX_TEXT) continue;
      texts[box.column].left = std::min(texts[box.column].left, box.rect.left);
      texts[box.column].right = std::max(texts[box.column].right, box.rect.right);
    }
    for (int day = 1; day < columns; ++day) {
      const int own = texts[day].left - icon[day].right, before = icon[day].left - texts[day - 1].right;
      EXPECT_GT(before, own) << "day " << day << "'s icon is " << before << " px from the day before's texts and " << own
                             << " px from its own";
    }
    Stop();
  }
}

// Detailed mode beside Normal at every shape: the clock keeps Normal's left margin, each day sits
// between dividers (the last one closed by a divider of its own, a margin short of the item's
// right edge) with its texts a margin clear of the next one, and a day part whose temperatures
// are drawn has its icon. The days shown are
// those of the same shape at the other resolution (240 x 320 beside 480 x 640, ...).
TEST_P(TodayLayoutAtShape, DetailedDaysSitBetweenDividersAndEveryShapeShowsItsTwinsDays) {
  const Shape shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  InstallItem();
  UseTodayClientIdentity();
  FollowCity(kBerlin, u"Berlin", u"DE", -60, -60);
  ASSERT_TRUE(WaitForFetchesAbove(0)) << "the service never fetched Berlin";
  const int m = shape.width > 400 ? 4 : 2;  // the item's margin
  auto timeLeft = [](const CTodayView* view) {
    for (const TODAY_BOX& box : view->DrawnBoxes())
      if (box.kind == BOX_TEXT && box.column == -1 && wcschr(box.text, u':')) return static_cast<int>(box.rect.left);
    return -1;
  };
  std::vector<int> days;
  int normalTime = -1;
  for (DWORD views : {0x10u, 0x14u, 0x13u}) {
    SCOPED_TRACE(views);
    SetViewsOptions(views);
    CTodayView* view = Start(shape);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(DrawWithForecast(view)) << "no forecast drawn";
    days.push_back(view->DayColumns());
    if (views == 0x10) normalTime = timeLeft(view);
    if (views == 0x14) {
      EXPECT_EQ(timeLeft(view), normalTime) << "the clock's left edge in Detailed mode is not Normal's";
      const int left = view->IconColumnWidth() + view->ClockWidth(), width = view->ColumnWidth();
      const int columns = view->DayColumns(), bottom = view->ItemHeight() - 2;
      const COLORREF line = GetPixel(view->ImageDC(), left + width, bottom);  // the first divider
      const int lastRight = left + columns * width;
      EXPECT_EQ(GetPixel(view->ImageDC(), lastRight, bottom), line) << "no divider closes the last day at x " << lastRight;
      EXPECT_LE(lastRight, view->ItemWidth() - m) << "the last divider is not a margin short of the item's edge";
      std::set<int> partsWithTemperature, partsWithIcon;
      for (const TODAY_BOX& box : view->DrawnBoxes()) {
        if (box.column >= 100 && box.kind == BOX_PICTURE) partsWithIcon.insert(box.column);
        if (box.column >= 100 && box.kind == BOX_TEXT && wcschr(box.text, u'\u00B0')) partsWithTemperature.insert(box.column);
        if (box.kind != BOX_TEXT || box.column < 0 || box.column >= 100) continue;
        const int divider = left + (box.column + 1) * width;
        EXPECT_LE(box.rect.right, divider - m) << Describe(box) << " is not a margin clear of the divider at x " << divider;
      }
      for (int part : partsWithTemperature) EXPECT_TRUE(partsWithIcon.count(part)) << "day part " << part - 100 << " has no icon";
      // The night (part 0) is never drawn with the sun's yellow (255, 196, 32): its forms have a moon.
      for (const TODAY_BOX& box : view->DrawnBoxes()) {
        if (box.column != 100 || box.kind != BOX_PICTURE) continue;
        int sun = 0;
        for (int y = box.rect.top; y < box.rect.bottom; ++y)
          for (int x = box.rect.left; x < box.rect.right; ++x) {
            const COLORREF c = GetPixel(view->ImageDC(), x, y);
            sun += std::abs(GetRValue(c) - 255) <= 8 && std::abs(GetGValue(c) - 196) <= 8 && std::abs(GetBValue(c) - 32) <= 8;
          }
        EXPECT_EQ(sun, 0) << "the night is drawn with a sun";
      }
    }
    Stop();
  }
  // Normal, Detailed and Multiline: the days of the shape at 96 dpi, whatever its resolution
  // (320 x 320 and 480 x 800 have no twin).
  const std::map<std::pair<int, int>, std::vector<int>> twins = {
      {{240, 320}, {2, 2, 2}}, {{480, 640}, {2, 2, 2}}, {{320, 240}, {4, 4, 5}}, {{640, 480}, {4, 4, 5}},
      {{240, 240}, {2, 2, 2}}, {{480, 480}, {2, 2, 2}}};
  const auto expected = twins.find({shape.width, shape.height});
  if (expected != twins.end()) EXPECT_EQ(days, expected->second) << "days shown in Normal, Detailed, Multiline";
}

INSTANTIATE_TEST_SUITE_P(Shapes, TodayLayoutAtShape,
                         ::testing::ValuesIn(kDeviceShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
