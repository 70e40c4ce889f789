// Parts of the screen program on their own: the task bar's clock in the device's locale and its
// title at each screen shape, the zoom of the desktop window and the desktop's keys as the
// device's.
#include "sdl_display.h"
#include "task_bar.h"
#include "temp_device.h"

#include <windows.h>
#include <win/registry.h>

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// The device's locale, where every program of the device reads it: HKLM "\nls", DWORD "DefaultLCID".
void SetDeviceLocale(DWORD lcid) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\nls", 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"DefaultLCID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&lcid), sizeof lcid), ERROR_SUCCESS);
  RegCloseKey(key);
}

class TaskBarClock : public DeviceTest {};

TEST_F(TaskBarClock, ShowsTheTimeAsTheDevicesLocaleWritesItWithoutSeconds) {
  struct Case {
    DWORD lcid;
    WORD hour, minute;
    std::u16string shown;
  };
  const Case cases[] = {
      {0x0409, 20, 3, u"8:03 PM"}, {0x0409, 0, 0, u"12:00 AM"}, {0x0409, 9, 41, u"9:41 AM"},
      {0x0407, 20, 3, u"20:03"},   {0x0407, 0, 5, u"00:05"},    {0x0809, 20, 3, u"20:03"},
  };
  for (const Case& c : cases) {
    SetDeviceLocale(c.lcid);
    EXPECT_EQ(screen::ClockText(c.hour, c.minute), c.shown) << std::hex << c.lcid << std::dec << " " << c.hour << ":" << c.minute;
  }
}

class TaskBarTitle : public DeviceTest {};

// The task bar's title at each screen shape, with the clock and "ok" beside it: a title shows
// whole wherever one line of the bar's font, one line a step smaller, or two lines of the smaller
// step hold it in the room left of the clock (measured in the font it is drawn in); the clock is
// set a step smaller where that keeps a title on one line; and no title, however long, runs into
// the clock.
TEST_F(TaskBarTitle, ShowsWholeWhereItsRoomHoldsIt) {
  struct Shape {
    int width, height, dpi;
  };
  const Shape shapes[] = {{240, 320, 96},  {480, 640, 192}, {320, 240, 96},  {640, 480, 192},
                          {240, 240, 96},  {480, 480, 192}, {320, 320, 131}, {480, 800, 192}};
  struct Title {
    std::u16string text;
    bool whole;    // at every shape
    bool oneLine;  // at every shape: the clock a step smaller where that makes the room
  };
  const Title titles[] = {{u"Add City", true, true},
                          {u"New Weather Source", true, false},
                          {u"Choose Nearby City", true, true},
                          {u"Edit Custom City", true, true},
                          {u"Options", true, true},
                          {u"Weather sources of the device and their providers, all of them", false, false}};
  for (const Shape& shape : shapes) {
    const int height = (shape.dpi * 26 + 48) / 96;  // the device's task bar
    for (const Title& title : titles) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " +
                   std::string(title.text.begin(), title.text.end()));
      screen::TaskBar bar(shape.width, height, shape.dpi);
      bar.Show(screen::TaskBarContent{title.text, u"9:41 AM", true, screen::DoneKind::Ok});
      const screen::TitleSetting& set = bar.Title();
      const RECT room = bar.TitleRoom();
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bar.TitleFont());
      TEXTMETRICW metrics{};
      ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
      std::u16string shown;
      bool fits = static_cast<int>(set.lines.size()) * metrics.tmHeight <= room.bottom - room.top;
      for (const std::u16string& line : set.lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        fits = fits && size.cx <= room.right - room.left;
        shown += (shown.empty() ? u"" : u" ") + line;
      }
      SelectObject(dc, old);
      DeleteDC(dc);
      if (title.oneLine) {
        EXPECT_EQ(set.lines.size(), 1u) << "the title takes two lines";
      }
      if (title.whole) {
        EXPECT_EQ(shown, title.text) << "the title is not all set";
        EXPECT_TRUE(fits) << set.lines.size() << " line(s) wider or taller than the room (" << room.right - room.left
                          << " by " << room.bottom - room.top << " pixels)";
      }
      // Between the title's room and the clock the strip is its bare band: each column the same
      // colour from row to row as the column beside the room's left edge.
      const screen::PixelSource pixels = bar.Pixels();
      const auto at = [&](int x, int y) { return pixels.Row(y)[x]; };
      for (int y = 0; y < height; ++y)
        for (int x = room.right; x < room.right + 2; ++x)
          ASSERT_EQ(at(x, y), at(0, y)) << "ink at " << x << "," << y << ": the title runs into the clock";
    }
  }
}

TEST(ScreenZoom, KeepsTheAskedScaleWhenItFitsAndFitsTheDisplayWhenNot) {
  const SIZE device{480, 640};
  EXPECT_DOUBLE_EQ(screen::FittedScale(2, device, SIZE{1920, 1600}), 2);
  EXPECT_DOUBLE_EQ(screen::FittedScale(1, device, SIZE{1280, 1024}), 1);
  // 1024 less a tenth for the window's frame: 921.6 / 640.
  EXPECT_DOUBLE_EQ(screen::FittedScale(2, device, SIZE{1280, 1024}), 921.6 / 640);
  EXPECT_DOUBLE_EQ(screen::FittedScale(3, device, SIZE{1000, 4000}), 1000.0 / 480);
  // None asked: the largest whole number that fits, or the fraction on a small desktop.
  EXPECT_DOUBLE_EQ(screen::FittedScale(0, device, SIZE{1920, 1600}), 2);
  EXPECT_DOUBLE_EQ(screen::FittedScale(0, device, SIZE{800, 600}), 540.0 / 640);
}

// The desktop keyboard's keys (SDL key codes, as SDL 2 numbers them) as the device's virtual
// keys: Home and End move in a text field as on the device; keys the device lacks give none.
TEST(DesktopKeys, AreTheDevicesKeys) {
  struct Case {
    int desktopKey;
    unsigned vk;
  };
  const Case cases[] = {
      {0x4000004A, 0x24},  // Home: VK_HOME
      {0x4000004D, 0x23},  // End: VK_END
      {0x4000004B, 0x21},  // Page Up: VK_PRIOR
      {0x4000004E, 0x22},  // Page Down: VK_NEXT
      {0x40000050, 0x25},  // Left
      {0x0D, 0x0D},        // Return: the action key
      {0x1B, 0x1B},        // Escape: back
      {0x7F, 0x2E},        // Delete
      {'a', 'A'},
      {'7', '7'},
      {0x40000049, 0},  // Insert: not on the device
  };
  for (const Case& c : cases) EXPECT_EQ(screen::DeviceKey(c.desktopKey), c.vk) << std::hex << c.desktopKey;
}

}  // namespace
}  // namespace qor::test
