// The service options program on the device's screen: its Sync page driven by taps, the sheet
// confirmed or closed, and what reaches the registry and the running service.
#include "device_shapes.h"
#include "registry_view.h"
#include "quillon_screen.h"
#include "program/service_options_module.h"
#include "test_paths.h"
#include "wait_until.h"

#include <windows.h>
#include <win/open_hook.h>
#include <win/painting.h>
#include <win/property_sheet.h>
#include <win/scroll_bars.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace qor::test {
namespace {

// Message id counted by WorkerProc; a confirmed change to the settings is expected to send it
// exactly once, and an unchanged or cancelled sheet never.
constexpr UINT kReloadSettings = 0x486;
int g_reloads = 0;

LRESULT CALLBACK WorkerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only a post or send with both parameters zero is counted, so the same id carrying other
  // parameters leaves the count alone.
  if (message == kReloadSettings && wParam == 0 && lParam == 0) ++g_reloads;
  return DefWindowProcW(window, message, wParam, lParam);
}

class ServiceOptionsSheet : public QuillonScreen {
 protected:
  void SetUp() override {
    QuillonScreen::SetUp();
    // g_reloads is a global shared by every test in the process, so it is zeroed before each one.
    g_reloads = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WorkerProc;
    windowClass.lpszClassName = u"QORSHAREDWEATHERWORKER{4F62ED59-D8A8-40e9-BF6A-0D221E5ED073}";
    RegisterClassW(&windowClass);
    // The program's notice after storing settings arrives at this hidden one-pixel popup, which is
    // why every test expects g_reloads to move only on OK or Done.
    worker_ = CreateWindowExW(0, windowClass.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(worker_, nullptr);
  }
  void TearDown() override {
    QuillonScreen::TearDown();
    // The worker is destroyed only after the screen and program are torn down, so a late notice
    // still reaches a live window.
    DestroyWindow(worker_);
  }

  // Runs the program's sheet with the stored Schedule word.
  void Start(DWORD schedule) {
    // The value is stored before the program starts, because the sheet reads Schedule when it
    // opens.
    PutDword(u"Settings", u"Schedule", schedule);
    QuillonScreen::Start();
  }
  // A button pressed by a tap.
  void Click(int id) { ASSERT_TRUE(Tap(GetDlgItem(page_, id))); }
  // Anything other than BST_CHECKED, an indeterminate state included, reads as unchecked.
  bool Checked(int id) { return SendMessageW(GetDlgItem(page_, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  HWND worker_ = nullptr;
};

TEST_F(ServiceOptionsSheet, TheStoredScheduleIsShown) {
  UseScreen(240, 320, 96);
  Start(0x1003C);
  EXPECT_TRUE(Checked(1022));
  EXPECT_FALSE(Checked(1024));
  EXPECT_FALSE(Checked(1030));
  EXPECT_TRUE(Checked(1031));
  EXPECT_EQ(SendMessageW(GetDlgItem(page_, 1023), CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, 1023)));
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "service_options_sync_240x320.png");
  Picture picture;
  ASSERT_TRUE(DecodePng(png, &picture));
  // The PNG is kept before the hash is compared, so a changed picture can be inspected under
  // pictures/ when this check fails.
  EXPECT_EQ(picture.Hash(), 13840360251866897649u) << "picture changed: see pictures/service_options_sync_240x320.png";
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Ends());
  // Done with every control as loaded writes nothing, so the service gets no notice.
  EXPECT_EQ(g_reloads, 0) << "nothing changed: nothing written, nobody told";
}

TEST_F(ServiceOptionsSheet, ManualUpdatesConfirmedAreStoredWithTheOtherBitsAndTheServiceIsTold) {
  UseScreen(480, 640, 192);
  Start(0x8005012C);  // bit 31 foreign, free connections only, docked, every 5 hours
  // 300 minutes is the third interval in the list, index 2; the 60 minutes of 0x1003C shows as
  // index 0.
  EXPECT_EQ(SendMessageW(GetDlgItem(page_, 1023), CB_GETCURSEL, 0, 0), 2);
  Click(1030);
  EXPECT_TRUE(Checked(1030));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 1023))) << "no interval for manual updates";
  Click(1022);
  EXPECT_FALSE(Checked(1022));
  std::vector<uint8_t> png;
  ASSERT_TRUE(Call("screen", nullptr, &png));
  Keep(png, "service_options_sync_480x640.png");
  Picture picture;
  ASSERT_TRUE(DecodePng(png, &picture));
  EXPECT_EQ(picture.Hash(), 2822595921308971369u) << "picture changed: see pictures/service_options_sync_480x640.png";
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Ends());
  // Traced: 0x8005012C keeps foreign bit 31 and bit 18, loses bit 16 because 1022 was unchecked,
  // and loses the 0x12C interval because updates are manual, leaving 0x80040000.
  EXPECT_EQ(KeyView(u"Settings").Dword(u"Schedule"), 0x80040000u);
  // OK also writes Proxy, although none was stored: the same eight bytes the writer produces for
  // two empty strings.
  EXPECT_EQ(KeyView(u"Settings").Binary(u"Proxy"), (std::vector<BYTE>{0x35, 0x43, 0x31, 0x41, 0x35, 0x43, 0x31, 0x41}));
  EXPECT_EQ(g_reloads, 1);
}

TEST_F(ServiceOptionsSheet, ClosedWithoutOKNothingIsWritten) {
  UseScreen(240, 320, 96);
  Start(0x1003C);
  Click(1030);
  EXPECT_TRUE(Checked(1030));
  // WM_CLOSE ends the sheet without OK, so the manual choice made above must be dropped.
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(KeyView(u"Settings").Dword(u"Schedule"), 0x1003Cu);
  // Proxy is written only on OK, so it is still absent here.
  EXPECT_FALSE(KeyView(u"Settings").Binary(u"Proxy").has_value());
  EXPECT_EQ(g_reloads, 0);
}

// The sheet's soft-key bar is labelled on both pages, as every other dialog's is, at every screen
// shape: the bar carries its label's letters (pixels far from the bar's own colour), and its key,
// Done, confirms the sheet as the task bar's "ok" does. Both pages are kept as pictures.
using BarShape = DeviceShape;

class ServiceOptionsBar : public ServiceOptionsSheet, public ::testing::WithParamInterface<BarShape> {};

TEST_P(ServiceOptionsBar, IsLabelledOnBothPagesAndItsKeyConfirms) {
  const BarShape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  Start(0x1003C);
  const HWND bar = SHFindMenuBar(sheet_);
  ASSERT_NE(bar, nullptr);
  RECT barRect{};
  ASSERT_TRUE(GetWindowRect(bar, &barRect));
  EXPECT_EQ(barRect.bottom, shape.height) << "the bar lies along the foot of the screen";
  const char* const pages[] = {"sync", "sources"};
  // Page 1 is visited before page 0 so the loop ends with page_ on the Sync page, which
  // Click(1030) below needs.
  for (int index : {1, 0}) {
    SCOPED_TRACE(index);
    page_ = TurnTo(index);
    ASSERT_NE(page_, nullptr);
    ASSERT_TRUE(Idle());
    Picture picture;
    const std::vector<uint8_t> png = ScreenPng();
    Keep(png, std::string("service_options_") + pages[index] + "_page_" + shape.name + ".png");
    ASSERT_TRUE(DecodePng(png, &picture));
    // The bar's background colour, taken one pixel in from the left and two down, where no letter
    // is expected.
    const COLORREF ground = picture.At(barRect.left + 1, barRect.top + 2);
    int letters = 0;
    for (int y = barRect.top; y < barRect.bottom; ++y)
      for (int x = barRect.left; x < std::min<int>(barRect.right, shape.width); ++x) {
        const COLORREF c = picture.At(x, y);
        // A pixel counts as a letter when its red, green and blue differences from the background
        // sum to more than 240; black on white sums to 765.
        letters += std::abs(GetRValue(c) - GetRValue(ground)) + std::abs(GetGValue(c) - GetGValue(ground)) +
                       std::abs(GetBValue(c) - GetBValue(ground)) > 240;
      }
    // The least count of letter pixels scales with dpi: 20 at 96, 40 at 192.
    EXPECT_GT(letters, 20 * shape.dpi / 96) << "the bar has no label";
  }
  Click(1030);  // manual updates
  // The first soft key confirms the sheet as OK does, so the manual choice is stored and the
  // service told.
  ASSERT_TRUE(Key("softkey1"));
  ASSERT_TRUE(Ends());
  // 0x1003C with manual updates keeps bit 16 and drops the 0x3C interval, giving 0x10000.
  EXPECT_EQ(KeyView(u"Settings").Dword(u"Schedule"), 0x10000u);  // manual: no interval
  EXPECT_EQ(g_reloads, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ServiceOptionsBar,
                         ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

// The page's header strip (the sheet's title over a black line 23 pixels down) shows whole at the
// page's top or not at all: scrolled by any amount it is gone, as a control the page's edge would
// cut, rather than leaving a sliver of its text and line; back at the top it is there again.
TEST_F(ServiceOptionsSheet, TheHeaderStripShowsWholeAtTheTopOrNotAtAll) {
  UseScreen(240, 320, 96);
  Start(0x1003C);
  RECT page{};
  ASSERT_TRUE(GetWindowRect(page_, &page));
  // The rows of the page's top 30 pixels that are black from x = 4 to 100 of the page.
  auto blackRows = [&](const std::string& name) {
    std::vector<int> rows;
    Picture picture;
    const std::vector<uint8_t> png = ScreenPng();
    Keep(png, name);
    // A picture that cannot be decoded yields {-1}, which matches no expected row list, so the
    // check fails rather than passing as no black rows.
    if (!DecodePng(png, &picture)) return std::vector<int>{-1};
    for (int y = 0; y < 30; ++y) {
      bool black = true;
      // The scan of a row stops at its first pixel that is not pure black.
      for (int x = 4; x < 100 && black; ++x) black = picture.At(page.left + x, page.top + y) == RGB(0, 0, 0);
      if (black) rows.push_back(y);
    }
    return rows;
  };
  EXPECT_EQ(blackRows("service_options_strip_0.png"), std::vector<int>{23});
  struct Scrolled {
    int position;
    std::vector<int> rows;
  } const cases[] = {{10, {}}, {22, {}}, {23, {}}, {40, {}}, {0, {23}}};
  for (const Scrolled& c : cases) {
    // Range 0 to 100 with a page of 20, at the case's position; nothing is moved on the page, so
    // the strip's drawing can depend only on the position the page reads back.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, c.position, 0};
    SetScrollInfo(page_, SB_VERT, &info, FALSE);
    // SetScrollInfo was told not to redraw, so the whole page is invalidated to repaint it at the
    // new position.
    InvalidateRect(page_, nullptr, TRUE);
    EXPECT_EQ(blackRows("service_options_strip_" + std::to_string(c.position) + ".png"), c.rows)
        << "scrolled by " << c.position;
  }
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

TEST_F(ServiceOptionsSheet, HelpOpensTheServicesHelpFileOnTheShownPagesTopic) {
  const auto viewer = device_.HostPath("Windows/PegHelp.exe");
  std::filesystem::create_directories(viewer.parent_path());
  // The probe is copied to the help viewer's path; each launch it records lands in launches.txt as
  // one line, read back by lines below.
  std::filesystem::copy_file(BuildOutput("today_launch_probe"), viewer);
  UseScreen(240, 320, 96);
  Start(0x1003C);
  const auto log = device_.Root() / "launches.txt";
  auto lines = [&log](size_t count) {
    std::vector<std::string> read;
    // The log is read whole on each try and read cleared first, so a partly written file is just
    // retried until it holds count lines.
    WaitUntil([&] {
      read.clear();
      std::ifstream in(log);
      for (std::string line; std::getline(in, line);) read.push_back(line);
      return read.size() >= count;
    });
    return read;
  };
  SendMessageW(sheet_, WM_HELP, 0, 0);
  EXPECT_EQ(lines(1), (std::vector<std::string>{"PegHelp.exe file:NimbraService.htm#options_sync_weather"}));
  ASSERT_NE(TurnTo(1), nullptr);
  // After turning to the Sources page, help must name that page's topic, giving a second log line.
  SendMessageW(sheet_, WM_HELP, 0, 0);
  EXPECT_EQ(lines(2), (std::vector<std::string>{"PegHelp.exe file:NimbraService.htm#options_sync_weather",
                                                "PegHelp.exe file:NimbraService.htm#options_sync_weather_sources"}));
}

class ServiceOptionsProgram : public ScreenSession {};

TEST_F(ServiceOptionsProgram, RunsFromItsDevicePathWhateverItsCommandLineAndEndsOnOK) {
  namespace fs = std::filesystem;
  fs::create_directories(device_.HostPath("Windows"));
  fs::copy_file(BuildOutput("Quillon.exe"), device_.HostPath("Windows/Quillon.exe"));
  ASSERT_TRUE(StartScreen());
  // The "1" argument is passed to check that a command line changes nothing: the sheet still opens
  // and ends on OK.
  const pid_t program = Spawn(device_.HostPath("Windows/Quillon.exe").string(), {"1"});
  ASSERT_NE(program, 0);
  HWND sheet = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (sheet = FindWindowW(nullptr, u"Options")) != nullptr; }));
  PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  int status = -1;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  // waitpid has already reaped the child, so it is dropped from children_ so that teardown does
  // not wait on or signal that pid again.
  children_.erase(std::remove(children_.begin(), children_.end(), program), children_.end());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // OK with the default schedule unchanged leaves Schedule unwritten.
  EXPECT_FALSE(KeyView(u"Settings").Dword(u"Schedule").has_value()) << "the default shown and kept: nothing written";
}

TEST_F(ServiceOptionsProgram, ReadsItsLanguageFileFromBesideItself) {
  namespace fs = std::filesystem;
  fs::create_directories(device_.HostPath("Windows"));
  fs::copy_file(BuildOutput("Quillon.exe"), device_.HostPath("Windows/Quillon.exe"));
  // The shipped file with one text translated.
  std::ifstream shipped(BuildOutput("Quillon_en.txt"));
  std::ofstream translated(device_.HostPath("Windows/Quillon_en.txt"));
  bool found = false;
  for (std::string line; std::getline(shipped, line);) {
    // Only the exact line that translates the title to itself is changed; found records that it
    // was there.
    if (line == "Options|Options") {
      line = "Options|Einstellungen";
      found = true;
    }
    translated << line << "\n";
  }
  // The file is closed, and so flushed, before the program starts and reads it.
  translated.close();
  ASSERT_TRUE(found) << "the shipped file translates the sheet's title";
  ASSERT_TRUE(StartScreen());
  const pid_t program = Spawn(device_.HostPath("Windows/Quillon.exe").string(), {});
  ASSERT_NE(program, 0);
  HWND sheet = nullptr;
  // The sheet can be found only under the translated title, which shows the program read the file
  // beside its own path.
  ASSERT_TRUE(WaitUntil([&] { return (sheet = FindWindowW(nullptr, u"Einstellungen")) != nullptr; }));
  PostMessageW(sheet, WM_CLOSE, 0, 0);
  int status = -1;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  children_.erase(std::remove(children_.begin(), children_.end(), program), children_.end());
}

}  // namespace
}  // namespace qor::test
