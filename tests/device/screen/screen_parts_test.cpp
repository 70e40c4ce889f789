// Parts of the screen program on their own: the task bar's clock in the device's locale, the
// zoom of the desktop window and the desktop's keys as the device's.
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
