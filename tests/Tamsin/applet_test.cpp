// The Control Panel applet called as the Control Panel calls it, and the Control Panel program
// listing it on the device's screen and opening it.
#include "near_colour.h"
#include "screen_session.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <windows.h>
#include <win/cpl.h>
#include <win/imagelist.h>
#include <win/modules.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// The applet is the Quillon library under a .cpl name; the probe installed as Quillon.exe is what
// writes the launches file that the tests read.
void InstallApplet(const TempDevice& device) {
  fs::create_directories(device.HostPath("Windows"));
  fs::copy_file(BuildOutput("Quillon.dll"), device.HostPath("Windows/Quillon.cpl"));
  fs::copy_file(BuildOutput("today_launch_probe"), device.HostPath("Windows/Quillon.exe"));
}

// Width and height default to 240 by 320, so only the resolution changes unless a shape is given.
void UseDpi(int dpiX, int dpiY, int width = 240, int height = 320) {
  auto settings = device_settings::Current();
  settings.dpiX = dpiX;
  settings.dpiY = dpiY;
  settings.screenWidth = width;
  settings.screenHeight = height;
  ASSERT_TRUE(device_settings::Write(settings));
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaitForLines(const fs::path& file, size_t count) {
  return qor::test::WaitUntil([&] { return Lines(file).size() >= count; });
}

class Applet : public DeviceTest {
 protected:
  // The device settings are written before the applet is installed and loaded.
  void Load(int dpiX, int dpiY) {
    UseDpi(dpiX, dpiY);
    InstallApplet(device_);
    module_ = LoadLibraryW(u"\\Windows\\Quillon.cpl");
    ASSERT_NE(module_, nullptr);
    applet_ = reinterpret_cast<APPLET_PROC>(GetProcAddressW(module_, u"CPlApplet"));
    ASSERT_NE(applet_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  fs::path Launches() const { return device_.Root() / "launches.txt"; }

  HMODULE module_ = nullptr;
  APPLET_PROC applet_ = nullptr;
};

TEST_F(Applet, AnswersEachMessageAndStartsTheServiceOptionsOnSelectAndDoubleClick) {
  Load(96, 96);
  // Each pair is a message and its expected answer; the unlisted message 3 answers 0 too, and none
  // of these messages starts anything.
  const std::pair<UINT, LONG> answers[] = {{CPL_INIT, 1}, {CPL_GETCOUNT, 1}, {100, 1}, {CPL_STOP, 0}, {CPL_EXIT, 0}, {3, 0}};
  for (const auto& [message, answer] : answers) EXPECT_EQ(applet_(nullptr, message, 0, 0), answer) << message;
  EXPECT_TRUE(Lines(Launches()).empty());
  EXPECT_EQ(applet_(nullptr, CPL_DBLCLK, 0, 0), 0);
  EXPECT_EQ(applet_(nullptr, CPL_SELECT, 0, 0), 0);
  ASSERT_TRUE(WaitForLines(Launches(), 2));
  // Each of CPL_DBLCLK and CPL_SELECT starts Quillon.exe once, without arguments.
  EXPECT_EQ(Lines(Launches()), (std::vector<std::string>{"Quillon.exe", "Quillon.exe"})) << "no command line, twice";
}

TEST_F(Applet, DescribesItsEntryAndLeavesTheCallersFieldsAlone) {
  Load(96, 96);
  NEWCPLINFO info{};
  info.dwSize = 1;
  info.dwFlags = 0x55;
  info.dwHelpContext = 77;
  info.lData = 1234;
  info.szHelpFile[0] = u'h';
  EXPECT_EQ(applet_(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info)), 0);
  // dwSize is overwritten with 468 whatever the caller put there, and lData with 0, while dwFlags,
  // dwHelpContext and szHelpFile keep the caller's values.
  EXPECT_EQ(info.dwSize, 468u) << "the device's record size";
  EXPECT_EQ(info.lData, 0);
  EXPECT_EQ(info.dwFlags, 0x55u);
  EXPECT_EQ(info.dwHelpContext, 77u);
  EXPECT_EQ(info.szHelpFile[0], u'h');
  EXPECT_EQ(std::u16string(info.szName), u"Qor Weather Component");
  EXPECT_EQ(std::u16string(info.szInfo), u"Qor Weather Component");
  icons::IconPixels pixels;
  ASSERT_TRUE(icons::ReadIconPixels(info.hIcon, &pixels));
  EXPECT_EQ(pixels.width, 32);
  EXPECT_EQ(pixels.height, 32);
  // The icon returned belongs to the caller, which destroys it.
  DestroyIcon(info.hIcon);
  // A null record pointer still answers 0.
  EXPECT_EQ(applet_(nullptr, CPL_NEWINQUIRE, 0, 0), 0) << "no record: nothing written";
}

// The applet asks for (32 x vertical dpi + 48) / 96 by (32 x horizontal dpi + 48) / 96 pixels and
// gets an icon of exactly that size, at resolutions its 16, 32 and 64 pixel images do not match
// and at unequal horizontal and vertical resolutions too.
struct IconCase {
  int dpiX, dpiY, width, height;
};

class AppletIcon : public Applet, public ::testing::WithParamInterface<IconCase> {};

TEST_P(AppletIcon, TheIconFollowsTheScreensResolution) {
  const IconCase c = GetParam();
  Load(c.dpiX, c.dpiY);
  NEWCPLINFO info{};
  applet_(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&info));
  icons::IconPixels pixels;
  ASSERT_TRUE(icons::ReadIconPixels(info.hIcon, &pixels));
  EXPECT_EQ(pixels.width, c.width);
  EXPECT_EQ(pixels.height, c.height);
  DestroyIcon(info.hIcon);
}

// Worked: at 131 dpi, (32 × 131 + 48) / 96 = 4240 / 96 = 44; at 96 by 192, the width uses the
// vertical 192 (64) and the height the horizontal 96 (32).
INSTANTIATE_TEST_SUITE_P(Resolutions, AppletIcon,
                         ::testing::Values(IconCase{192, 192, 64, 64}, IconCase{131, 131, 44, 44},
                                           IconCase{96, 192, 64, 32}, IconCase{192, 96, 32, 64},
                                           IconCase{120, 120, 40, 40}),
                         [](const ::testing::TestParamInfo<IconCase>& info) {
                           return std::to_string(info.param.dpiX) + "x" + std::to_string(info.param.dpiY) + "dpi";
                         });

// The Control Panel at the eight screen shapes, kept as a picture of each: cells of 78 by 72
// device-independent pixels from 8 below the task bar, as many across as fit.
struct Shape {
  int width, height, dpi;
  const char* name;
  const char* entry;  // the entry the panel reports: its icon follows the density
};

// An entry line reads name|information|icon size|record size.
constexpr const char* kEntry32 = "entry Qor Weather Component|Qor Weather Component|32x32|468";
constexpr const char* kEntry64 = "entry Qor Weather Component|Qor Weather Component|64x64|468";

class ControlPanelProgram : public ScreenSession, public ::testing::WithParamInterface<Shape> {};

TEST_P(ControlPanelProgram, ListsTheAppletAndATapOnItsEntryStartsTheServiceOptions) {
  const Shape& shape = GetParam();
  UseDpi(shape.dpi, shape.dpi, shape.width, shape.height);
  InstallApplet(device_);
  // A library that is no applet is passed over.
  fs::copy_file(BuildOutput("Sendal.dll"), device_.HostPath("Windows/NotAnApplet.cpl"));
  fs::copy_file(BuildOutput("ctlpnl.exe"), device_.HostPath("Windows/ctlpnl.exe"));
  ASSERT_TRUE(StartScreen());
  const fs::path report = device_.Root() / "entries.txt";
  // The Control Panel writes one line to this report for each applet it lists.
  ASSERT_NE(Spawn(device_.HostPath("Windows/ctlpnl.exe").string(), {"--report", report.string()}), 0);
  ASSERT_TRUE(WaitForLines(report, 1));
  EXPECT_EQ(Lines(report), (std::vector<std::string>{shape.entry}));

  // The entry, selected, in the first cell of the first row below the task bar, its icon and
  // name painted on the highlight; the rest of the panel empty.
  const auto s = [&](int px96) { return (px96 * shape.dpi + 48) / 96; };
  // std::max keeps the division from being by zero if a cell is wider than the screen.
  const int bar = s(26), cellWidth = shape.width / std::max(1, shape.width / s(78));
  const RECT cell{0, bar + s(8), cellWidth, bar + s(8) + s(72)};
  const Picture screen = Shot(std::string("control_panel_") + shape.name);
  ASSERT_EQ(screen.width, shape.width);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // A point just inside the cell's top right corner must show the highlight, so the entry is
  // selected.
  EXPECT_TRUE(NearColour(screen.At(cell.right - s(4), cell.top + s(4)), highlight));
  // The same height in the next cell must show the window colour, so no second entry follows.
  EXPECT_TRUE(NearColour(screen.At(cell.right + cellWidth / 2, cell.top + s(26)), GetSysColor(COLOR_WINDOW))) << "one entry only";
  // Counts the pixels in a box that differ from the highlight, meaning something is painted on it.
  const auto painted = [&](const RECT& box) {
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) count += !NearColour(screen.At(x, y), highlight);
    return count;
  };
  const int iconLeft = (cell.left + cell.right - s(32)) / 2;
  // The icon box is centred across the cell, starting 6 below its top.
  EXPECT_GT(painted(RECT{iconLeft, cell.top + s(6), iconLeft + s(32), cell.top + s(6) + s(32)}), s(32)) << "no icon";
  EXPECT_GT(painted(RECT{cell.left + s(3), cell.top + s(41), cell.right - s(3), cell.bottom - s(2)}), s(20)) << "no name";
  // A tap on the cell's centre must start Quillon.exe once.
  ASSERT_TRUE(Call("tap " + std::to_string((cell.left + cell.right) / 2) + " " + std::to_string(cell.top + s(26))));
  ASSERT_TRUE(WaitForLines(device_.Root() / "launches.txt", 1));
  EXPECT_EQ(Lines(device_.Root() / "launches.txt"), (std::vector<std::string>{"Quillon.exe"}));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ControlPanelProgram,
                         ::testing::Values(Shape{240, 320, 96, "240x320", kEntry32}, Shape{480, 640, 192, "480x640", kEntry64},
                                           Shape{320, 240, 96, "320x240", kEntry32}, Shape{640, 480, 192, "640x480", kEntry64},
                                           Shape{240, 240, 96, "240x240", kEntry32}, Shape{480, 480, 192, "480x480", kEntry64},
                                           Shape{320, 320, 131, "320x320", "entry Qor Weather Component|Qor Weather Component|44x44|468"},
                                           Shape{480, 800, 192, "480x800", kEntry64}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
