// The screen program as its own process, with windows of other processes: what it composes,
// how the task bar and the busy cursor follow the windows, and where its pen and keys go.
#include "screen_session.h"

#include "test_paths.h"

#include <win/system_info.h>

#include <filesystem>
#include <fstream>

namespace qor::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
// The top row of the task bar strip (RGB 52, 56, 68 as the 16-bit screen holds it).
constexpr COLORREF kTaskBarTop = RGB(49, 56, 66);
constexpr COLORREF kDoneButton = RGB(66, 109, 173);  // the task bar's Done button face

class ScreenProgram : public ScreenSession {};

// Program A's window fills the screen below the task bar; program B's smaller window lies over
// it, with a child window that reaches past B's right and bottom edges.
TEST_F(ScreenProgram, ComposesTheWindowsOfSeveralProgramsInStackingOrder) {
  ASSERT_TRUE(StartScreen());
  ASSERT_TRUE(StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000));
  const RECT child{300, 200, 500, 400};
  HWND b = StartWindow("B", RECT{40, 200, 440, 500}, 0x0000FF, &child, 0x00FF00);
  ASSERT_TRUE(b);

  std::vector<uint8_t> png;
  Picture p = ScreenWhen(380, 450, kGreen, &png);
  Keep(png, "screen_two_programs.png");
  ASSERT_EQ(p.width, 480);
  ASSERT_EQ(p.height, 640);
  EXPECT_EQ(p.At(240, 0), kTaskBarTop);
  EXPECT_EQ(p.At(10, 100), kRed);
  EXPECT_EQ(p.At(100, 300), kBlue);
  EXPECT_EQ(p.At(439, 499), kGreen) << "the child up to B's corner";
  EXPECT_EQ(p.At(380, 450), kGreen);
  EXPECT_EQ(p.At(445, 450), kRed) << "the child is clipped at B's right edge";
  EXPECT_EQ(p.At(380, 505), kRed) << "and at its bottom edge";
  EXPECT_EQ(p.At(339, 450), kBlue);
  EXPECT_EQ(p.Hash(), 4962407067718560996ull) << "picture changed: see " << (BuildOutput() / "pictures/screen_two_programs.png");

  // Hidden, shown again, then gone: what B covered shows A again.
  PostMessageW(b, WM_APP + 1, 0, 0);
  p = ScreenWhen(100, 300, kRed);
  EXPECT_EQ(p.At(100, 300), kRed);
  EXPECT_EQ(p.At(380, 450), kRed);
  PostMessageW(b, WM_APP + 2, 0, 0);
  EXPECT_EQ(ScreenWhen(100, 300, kBlue).At(100, 300), kBlue);
  PostMessageW(b, WM_CLOSE, 0, 0);
  p = ScreenWhen(100, 300, kRed);
  EXPECT_EQ(p.At(100, 300), kRed);
  EXPECT_EQ(p.At(380, 450), kRed);
}

TEST_F(ScreenProgram, AFullScreenWindowHidesTheTaskBarWhileItIsInFront) {
  ASSERT_TRUE(StartScreen());
  HWND a = StartWindow("A", RECT{0, 0, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  Picture p = ScreenWhen(240, 100, kRed);
  EXPECT_EQ(p.At(240, 0), kTaskBarTop);

  PostMessageW(a, WM_APP + 3, 0, 0);  // SHFullScreen(SHFS_HIDETASKBAR)
  std::vector<uint8_t> png;
  p = ScreenWhen(240, 0, kRed, &png);
  Keep(png, "screen_full_screen.png");
  EXPECT_EQ(p.At(240, 0), kRed);
  EXPECT_EQ(p.At(240, 51), kRed);

  // Another window in front brings the strip back; A in front again hides it again.
  HWND b = StartWindow("B", RECT{40, 200, 440, 500}, 0x0000FF);
  ASSERT_TRUE(b);
  EXPECT_EQ(ScreenWhen(240, 0, kTaskBarTop).At(240, 0), kTaskBarTop);
  PostMessageW(a, WM_APP + 7, 0, 0);
  EXPECT_EQ(ScreenWhen(240, 0, kRed).At(240, 0), kRed);

  PostMessageW(a, WM_APP + 4, 0, 0);  // SHFullScreen(SHFS_SHOWTASKBAR)
  p = ScreenWhen(240, 0, kTaskBarTop, &png);
  Keep(png, "screen_task_bar_shown.png");
  EXPECT_EQ(p.At(240, 0), kTaskBarTop);
  EXPECT_EQ(p.At(240, 60), kRed);
}

TEST_F(ScreenProgram, TapsGoToTheTopmostWindowUnderThePenAndKeysToTheWindowInFront) {
  ASSERT_TRUE(StartScreen());
  ASSERT_TRUE(StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000));
  const RECT child{300, 200, 500, 400};
  ASSERT_TRUE(StartWindow("B", RECT{40, 200, 440, 500}, 0x0000FF, &child, 0x00FF00));
  // B is on the screen, over A, before the pen goes down on it.
  ASSERT_EQ(ScreenWhen(380, 450, kGreen).At(380, 450), kGreen);

  ASSERT_TRUE(Call("tap 100 300"));
  EXPECT_TRUE(WaitForNote("B", "down 60 100"));
  EXPECT_TRUE(WaitForNote("B", "up 60 100"));
  ASSERT_TRUE(Call("tap 380 450"));
  EXPECT_TRUE(WaitForNote("B", "child down 40 50")) << "in the child's own coordinates";
  ASSERT_TRUE(Call("key action softkey1 a"));
  EXPECT_TRUE(WaitForNote("B", "key 13"));
  EXPECT_TRUE(WaitForNote("B", "key 112"));
  EXPECT_TRUE(WaitForNote("B", "key 65"));
  EXPECT_TRUE(WaitForNote("B", "char 97")) << "a letter key types its letter";
  EXPECT_TRUE(Notes("A").empty());

  // A tap on A, where B is not, brings A to the front over B.
  ASSERT_TRUE(Call("tap 10 100"));
  EXPECT_TRUE(WaitForNote("A", "down 10 48"));
  EXPECT_EQ(ScreenWhen(100, 300, kRed).At(100, 300), kRed);
  ASSERT_TRUE(Call("drag 20 100 200 400 4"));
  EXPECT_TRUE(WaitForNote("A", "up 200 348"));
}

TEST_F(ScreenProgram, TaskBarDoneButtonOfTheWindowInFrontPostsOk) {
  ASSERT_TRUE(StartScreen());
  HWND a = StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  // The strip's right end, 104 x 52 pixels at 192 dpi, shows the button once A asks for it.
  ScreenWhen(240, 100, kRed);
  PostMessageW(a, WM_APP + 8, 0, 0);
  std::vector<uint8_t> png;
  Picture shown = ScreenWhen(396, 26, kDoneButton, &png);
  Keep(png, "screen_done_button.png");
  EXPECT_EQ(shown.At(396, 26), kDoneButton);
  // A tap on it is A's command IDOK.
  Call("tap 440 26");
  EXPECT_TRUE(WaitForNote("A", "command 1"));
}

// "help" asks the program in front for help: WM_HELP with a record made in its own process. A
// soft key the window in front holds as a hot key comes as WM_HOTKEY, pressed and released.
TEST_F(ScreenProgram, HelpAndHotKeysReachTheProgramInFront) {
  ASSERT_TRUE(StartScreen());
  HWND a = StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  ScreenWhen(240, 300, kRed);
  ASSERT_TRUE(Call("help"));
  // 40 bytes: the record of this 64-bit build; context 1, HELPINFO_WINDOW.
  EXPECT_TRUE(WaitForNote("A", "help 40 1 1"));
  PostMessageW(a, WM_APP + 9, 0x70, 0);
  // Once the key is held (a posted message after the request is noted after it), the press and
  // the release of the left soft key arrive as WM_HOTKEY 0x70 with lParam 0x00700000 / 0x00701000.
  PostMessageW(a, WM_COMMAND, 77, 0);
  ASSERT_TRUE(WaitForNote("A", "command 77"));
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_TRUE(WaitForNote("A", "hotkey 112 7340032"));
  EXPECT_TRUE(WaitForNote("A", "hotkey 112 7344128"));
  ASSERT_TRUE(Call("key softkey2"));
  EXPECT_TRUE(WaitForNote("A", "key 113")) << "a key nobody holds comes as a key";
  for (const std::string& note : Notes("A")) EXPECT_NE(note, "key 112");
}

TEST_F(ScreenProgram, ShowsTheBusyCursorWhileAProgramAsksForIt) {
  ASSERT_TRUE(StartScreen());
  HWND a = StartWindow("A", RECT{0, 52, 480, 640}, 0xFF0000);
  ASSERT_TRUE(a);
  // The top dot of the ring, a quarter inch (48 pixels at 192 dpi) across the screen's middle.
  EXPECT_EQ(ScreenWhen(240, 302, kRed).At(240, 302), kRed);
  PostMessageW(a, WM_APP + 5, 0, 0);
  std::vector<uint8_t> png;
  // The top dot's colour: the strongest blue of the ring (RGB 0, 80, 255 on the 16-bit screen).
  Picture p = ScreenWhen(240, 302, RGB(0, 81, 255), &png);
  Keep(png, "screen_busy.png");
  EXPECT_EQ(p.At(240, 302), RGB(0, 81, 255));
  EXPECT_EQ(p.At(240, 320), kRed) << "the ring's middle is open";
  PostMessageW(a, WM_APP + 6, 0, 0);
  EXPECT_EQ(ScreenWhen(240, 302, kRed).At(240, 302), kRed);
}

TEST_F(ScreenProgram, ControlSocketGivesOneWindowsPictureAndRefusesBadCommands) {
  // A smaller, lower-resolution device: the screen and the task bar follow its settings.
  auto settings = device_settings::Current();
  settings.screenWidth = 240;
  settings.screenHeight = 320;
  settings.dpiX = settings.dpiY = 96;
  ASSERT_TRUE(device_settings::Write(settings));
  ASSERT_TRUE(StartScreen());
  std::string reply;
  ASSERT_TRUE(Call("size", &reply));
  EXPECT_EQ(reply, "240 320");
  std::string error;
  EXPECT_FALSE(client_.Call("tap 100 100", &error)) << "no window on the screen yet";

  const RECT child{10, 10, 30, 30};
  HWND b = StartWindow("B", RECT{20, 100, 120, 160}, 0x0000FF, &child, 0x00FF00);
  ASSERT_TRUE(b);
  Picture screen = ScreenWhen(100, 150, kBlue);
  ASSERT_EQ(screen.width, 240);
  EXPECT_EQ(screen.At(120, 0), kTaskBarTop);
  EXPECT_NE(screen.At(120, 25), kTaskBarTop) << "the strip is (96 * 26 + 48) / 96 = 26 pixels high";

  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("window " + std::to_string(reinterpret_cast<uintptr_t>(b)), nullptr, &png));
  Picture window;
  ASSERT_TRUE(DecodePng(png, &window));
  EXPECT_EQ(window.width, 100);
  EXPECT_EQ(window.height, 60);
  EXPECT_EQ(window.At(5, 5), kBlue);
  EXPECT_EQ(window.At(15, 15), kGreen);

  for (const char* bad : {"window 0", "window 99999", "tap 1", "tap a b", "drag 1 2 3", "drag 0 0 9 9 100000",
                          "key", "key nokey", "idle", "idle -1", "frobnicate", ""}) {
    EXPECT_FALSE(client_.Call(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_TRUE(Call("size")) << "still answering after bad commands";
}

}  // namespace
}  // namespace qor::test
