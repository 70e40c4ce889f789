// The shell's Start menu: a tap on the task bar's start icon opens it, and its entries start the
// weather panel in the panel host and the Control Panel, bring the home screen to the front or
// ask the program in front for help, chosen by pen or by keys.
#include "screen_fixture.h"
#include "screen_session.h"
#include "test_paths.h"

#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

class StartMenu : public ScreenSession {
 protected:
  StartMenu() = default;
  // A screen of that shape instead of the device's default one.
  explicit StartMenu(const ScreenShape& shape) : shape_(shape) {}
  void SetUp() override {
    ScreenSession::SetUp();
    if (shape_) ASSERT_TRUE(SetScreen(shape_->width, shape_->height, shape_->dpi));
    fs::create_directories(device_.HostPath("Windows"));
    fs::copy_file(BuildOutput("shell32.exe"), device_.HostPath("Windows/shell32.exe"));
    // Stand-ins that note how they were started.
    fs::copy_file(BuildOutput("today_launch_probe"), device_.HostPath("Windows/ctlpnl.exe"));
    fs::copy_file(BuildOutput("today_launch_probe"), device_.HostPath("Windows/PanelHost.exe"));
    ASSERT_TRUE(StartScreen());
    ASSERT_NE(Spawn(device_.HostPath("Windows/shell32.exe").string(), {}), 0);
    ASSERT_TRUE(WaitUntil([] { return FindWindowW(u"DesktopExplorerWindow", nullptr) != nullptr; }));
    Call("idle 200 3000");
  }
  static std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  void TapStart() {
    const int bar = screen_link::TaskBarHeight();
    ASSERT_TRUE(Call("tap " + At(bar / 2, bar / 2)));
    ASSERT_TRUE(Call("idle 200 3000"));
  }
  // A program's red window in front, shown on the screen.
  HWND ProgramInFront() {
    HWND program = StartWindow("Program", RECT{0, 0, 480, 640}, 0xFF0000);
    if (!program) return nullptr;
    PostMessageW(program, WM_APP + 7, 0, 0);  // to the front
    EXPECT_EQ(ScreenWhen(240, 400, RGB(255, 0, 0)).At(240, 400), RGB(255, 0, 0));
    return program;
  }
  // Taps the open Start menu's entry on `row` (0: the first): rows of 20 device-independent
  // pixels under a one-pixel border, below the task bar.
  bool TapStartRow(int row) {
    const int bar = screen_link::TaskBarHeight(), height = bar * 20 / 26;
    return Call("tap 60 " + std::to_string(bar + 1 + row * height + height / 2));
  }
  std::vector<std::string> Launches(size_t count) {
    std::vector<std::string> lines;
    WaitUntil([&] {
      lines.clear();
      std::ifstream in(device_.Root() / "launches.txt");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines.size() >= count;
    });
    return lines;
  }

  const std::optional<ScreenShape> shape_;
};

TEST_F(StartMenu, OpensFromTheStartIconAndStartsTheControlPanelAndTheWeatherPanel) {
  TapStart();
  ASSERT_TRUE(Call("key down down down return"));
  EXPECT_EQ(Launches(1), (std::vector<std::string>{"ctlpnl.exe"})) << "Settings (the third entry): the Control Panel";

  TapStart();
  ASSERT_TRUE(Call("key down down return"));
  EXPECT_EQ(Launches(2), (std::vector<std::string>{"ctlpnl.exe", "PanelHost.exe \"\\Windows\\Sendal.dll\" \"QOR Weather\""}))
      << "Panels (the second): the weather program's panel in the panel host";
}

// With a program in front the open menu still takes the keys (the program gets none of them), and
// once it closes the keys go to the program again.
TEST_F(StartMenu, TakesTheKeysWhileAProgramIsInFront) {
  HWND program = ProgramInFront();
  ASSERT_NE(program, nullptr);
  TapStart();
  ASSERT_TRUE(Call("key down down down return"));
  EXPECT_EQ(Launches(1), (std::vector<std::string>{"ctlpnl.exe"})) << "Settings (the third entry): the Control Panel";
  ASSERT_TRUE(Call("idle 200 3000"));
  ASSERT_TRUE(Call("key a"));
  EXPECT_TRUE(WaitForNote("Program", "key 65"));
  for (const std::string& line : Notes("Program"))
    EXPECT_TRUE(line.rfind("key ", 0) != 0 || line == "key 65") << "the menu's key reached the program: " << line;
}

// The first entry, Today, brings the home screen to the front over the program that was there.
TEST_F(StartMenu, TodayBringsTheHomeScreenToTheFront) {
  HWND program = ProgramInFront();
  ASSERT_NE(program, nullptr);
  const HWND today = FindWindowW(u"Worker", nullptr);
  ASSERT_NE(today, nullptr);
  // Covered by the program, the Today screen hides (it looks every 2 seconds).
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(today); }));
  TapStart();
  ASSERT_TRUE(TapStartRow(0));
  WaitUntil([&] { return screen_link::ForegroundWindow() == today; });
  ASSERT_EQ(screen_link::ForegroundWindow(), today);
  EXPECT_TRUE(IsWindowVisible(today)) << "in front but still hidden: the program's screen stays on show";
  const COLORREF desktop = RGB(33, 48, 82);  // the Today screen's colour on the 16-bit screen
  EXPECT_EQ(ScreenWhen(240, 400, desktop).At(240, 400), desktop);
  EXPECT_EQ(screen_link::ForegroundWindow(), today);
  EXPECT_TRUE(IsWindow(program)) << "the program stays, behind";
}

// The last entry, Help, asks the program that was in front for help: WM_HELP at its window with
// a record of its own (40 bytes in this build, HELPINFO_WINDOW, naming that window); the program
// stays in front.
TEST_F(StartMenu, HelpAsksTheProgramInFrontForHelp) {
  HWND program = ProgramInFront();
  ASSERT_NE(program, nullptr);
  TapStart();
  ASSERT_TRUE(TapStartRow(3));
  EXPECT_TRUE(WaitForNote("Program", "help 40 1 1"));
  EXPECT_EQ(screen_link::ForegroundWindow(), program);
}

// The open menu at the eight screen shapes, kept as a picture of each: it hangs from the task bar
// at the screen's left, lies whole on the screen, each of its four entries' text is painted on its
// row, and a tap on the third row (rows of 20 device-independent pixels at that density) starts
// the Control Panel.
struct Shape {
  const char* name;
  ScreenShape screen;
};

class StartMenuShapes : public StartMenu, public ::testing::WithParamInterface<Shape> {
 protected:
  StartMenuShapes() : StartMenu(GetParam().screen) {}
};

TEST_P(StartMenuShapes, HangsWholeFromTheTaskBarWithEveryEntryPainted) {
  const ScreenShape& screen = GetParam().screen;
  TapStart();
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }));
  const Picture shot = Shot("start_menu_" + std::to_string(screen.width) + "x" + std::to_string(screen.height));
  ASSERT_EQ(shot.width, screen.width);
  RECT box{};
  ASSERT_TRUE(GetWindowRect(menu, &box));
  const int bar = screen_link::TaskBarHeight(), row = bar * 20 / 26;
  EXPECT_EQ(box.top, bar) << "the menu does not hang from the task bar";
  EXPECT_EQ(box.left, 0);
  EXPECT_LE(box.right, screen.width);
  EXPECT_GE(box.bottom, bar + 1 + 4 * row) << "the last entry is cut";
  EXPECT_LE(box.bottom, screen.height);
  // Light text on the dark menu, inside its one-pixel frame.
  for (int entry = 0; entry < 4; ++entry) {
    int ink = 0;
    for (int y = bar + 2 + entry * row; y < bar + (entry + 1) * row; ++y)
      for (int x = box.left + 2; x < box.right - 2; ++x) {
        const COLORREF c = shot.At(x, y);
        ink += GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) > 180;
      }
    EXPECT_GT(ink, row) << "nothing painted on entry " << entry;
  }
  ASSERT_TRUE(TapStartRow(2));
  EXPECT_EQ(Launches(1), (std::vector<std::string>{"ctlpnl.exe"})) << "Settings (the third entry): the Control Panel";
}

INSTANTIATE_TEST_SUITE_P(Shapes, StartMenuShapes,
                         ::testing::Values(Shape{"Qvga", {240, 320, 96}}, Shape{"Vga", {480, 640, 192}},
                                           Shape{"QvgaLandscape", {320, 240, 96}}, Shape{"VgaLandscape", {640, 480, 192}},
                                           Shape{"Square", {240, 240, 96}}, Shape{"VgaSquare", {480, 480, 192}},
                                           Shape{"SmallSquare", {320, 320, 131}}, Shape{"Tall", {480, 800, 192}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
