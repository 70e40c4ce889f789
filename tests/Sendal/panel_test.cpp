// The panel library loaded as the panel host loads it, with a stand-in weather program in a
// process of its own; and the panel host program showing it on the device's screen.
#include "device_shapes.h"
#include "screen_session.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <windows.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/screen_link.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// The host's record: the name at 0, a 32-bit value at 76, a 16-bit value at 86.
std::vector<BYTE> HostRecord(const std::u16string& name, DWORD at76, WORD at86) {
  // 88 zero bytes; the name is cut to 37 UTF-16 units (74 bytes), so it never reaches offset 76,
  // and the zeros after a shorter name terminate it.
  std::vector<BYTE> record(88, 0);
  std::memcpy(record.data(), name.c_str(), std::min<size_t>(name.size(), 37) * 2);
  std::memcpy(record.data() + 76, &at76, 4);
  std::memcpy(record.data() + 86, &at86, 2);
  return record;
}

// Shapes of the library's exports, which are looked up by number: 240 creates the panel, 241 is
// the settings procedure, 242 destroys, 243 queries and 244 gives info.
typedef HWND (*CreatePanel)(const void*, HWND);
typedef INT_PTR (*SettingsProc)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*DestroyPanel)(WPARAM, LPARAM);
typedef HRESULT (*Query)();
typedef LRESULT (*GetInfo)(DWORD*);

void InstallPanelFiles(const TempDevice& device) {
  fs::create_directories(device.HostPath("Windows"));
  fs::copy_file(BuildOutput("Sendal.dll"), device.HostPath("Windows/Sendal.dll"));
  fs::copy_file(BuildOutput("PanelHost.exe"), device.HostPath("Windows/PanelHost.exe"));
  fs::create_directories(device.HostPath("Program Files/Qor Weather"));
  fs::copy_file(BuildOutput("panel_fake_weather"), device.HostPath("Program Files/Qor Weather/Nimbra.exe"));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qor Software House\\QOR Weather", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string folder = u"\\Program Files\\Qor Weather";  // no trailing backslash
  // The size is in bytes and includes the terminator.
  RegSetValueExW(key, u"AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * 2));
  RegCloseKey(key);
}

// Reads the whole log afresh on each call; if the program has not written it yet, the result is
// empty.
std::vector<std::string> WeatherLog(const TempDevice& device) {
  std::vector<std::string> lines;
  std::ifstream in(device.Root() / "nimbra.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WaitForWeatherLog(const TempDevice& device, size_t count) {
  return WaitUntil([&] { return WeatherLog(device).size() >= count; });
}

// Counts only starts with the panel command, so the program started with an empty command line in
// the running-program test is not counted.
size_t Starts(const TempDevice& device) {
  const std::vector<std::string> log = WeatherLog(device);
  return static_cast<size_t>(std::count(log.begin(), log.end(), "start DozePanel"));
}

constexpr const char16_t* kWeatherClass = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";

class PanelLibrary : public DeviceTest {
 protected:
  // Loads the library by its device path and resolves create and destroy by number, then makes a
  // 240 by 294 host window at y 26 to parent the panel.
  void SetUp() override {
    InstallPanelFiles(device_);
    library_ = LoadLibraryW(u"\\Windows\\Sendal.dll");
    ASSERT_NE(library_, nullptr);
    create_ = reinterpret_cast<CreatePanel>(GetProcAddressW(library_, MAKEINTRESOURCEW(240)));
    destroy_ = reinterpret_cast<DestroyPanel>(GetProcAddressW(library_, MAKEINTRESOURCEW(242)));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = u"PanelTestHost";
    RegisterClassW(&windowClass);
    host_ = CreateWindowExW(0, u"PanelTestHost", u"host", WS_POPUP, 0, 26, 240, 294, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    // Flag 1 destroys the panel, which closes the weather program; flag 0 leaves it, as the
    // start-and-close test shows.
    if (destroy_) destroy_(1, 0);
    if (host_) DestroyWindow(host_);
    if (library_) FreeLibrary(library_);
  }

  // The host window is passed as the parent of the panel.
  HWND Create(const std::vector<BYTE>& record) { return create_(record.data(), host_); }

  HMODULE library_ = nullptr;
  CreatePanel create_ = nullptr;
  DestroyPanel destroy_ = nullptr;
  HWND host_ = nullptr;
};

TEST_F(PanelLibrary, TheOtherExportsAnswerAsTheHostExpects) {
  auto query = reinterpret_cast<Query>(GetProcAddressW(library_, MAKEINTRESOURCEW(243)));
  auto info = reinterpret_cast<GetInfo>(GetProcAddressW(library_, MAKEINTRESOURCEW(244)));
  auto settings = reinterpret_cast<SettingsProc>(GetProcAddressW(library_, MAKEINTRESOURCEW(241)));
  ASSERT_TRUE(query && info && settings);
  // 0x80004005 is E_FAIL; info writes 100 and returns 0; the settings procedure returns TRUE for
  // WM_INITDIALOG and for OK and leaves other messages to DefWindowProcW.
  EXPECT_EQ(query(), static_cast<HRESULT>(0x80004005));
  DWORD value = 0;
  EXPECT_EQ(info(&value), 0);
  EXPECT_EQ(value, 100u);
  EXPECT_EQ(settings(host_, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_EQ(settings(host_, WM_COMMAND, IDOK, 0), TRUE);
  EXPECT_EQ(settings(host_, WM_ERASEBKGND, 0, 0), DefWindowProcW(host_, WM_ERASEBKGND, 0, 0));
  EXPECT_EQ(GetProcAddressW(library_, u"CreatePanelWindow"), nullptr) << "exported by number only";
}

TEST_F(PanelLibrary, RecordsThatFailACheckGetNoPanelAndStartNothing) {
  // Each record differs from an accepted one ("QOR Weather" with 1 and 78) in one respect: the
  // 16-bit value, the 32-bit value, the name's case, or a name without "QOR Weather".
  const std::vector<BYTE> refused[] = {
      HostRecord(u"My QOR Weather panel", 1, 79),
      HostRecord(u"My QOR Weather panel", 0, 78),
      HostRecord(u"Qor Weather", 1, 78),  // the name is matched with its case
      HostRecord(u"Calendar", 1, 78),
  };
  for (const auto& record : refused) EXPECT_EQ(Create(record), nullptr);
  // Create returns only once the program it started has its window: a program started for a
  // refused record would show here.
  EXPECT_EQ(FindWindowW(kWeatherClass, nullptr), nullptr);
  // An empty log means no program was started for any refused record.
  EXPECT_TRUE(WeatherLog(device_).empty());
}

TEST_F(PanelLibrary, StartsTheWeatherProgramForItsPanelForwardsTwoMessagesAndClosesItWithThePanel) {
  const HWND panel = Create(HostRecord(u"Panels: QOR Weather", 1, 78));
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(FindWindowW(kWeatherClass, nullptr), nullptr) << "the panel is made once the program's window is there";
  EXPECT_EQ(GetParent(panel), host_);
  ASSERT_TRUE(WaitForWeatherLog(device_, 1));
  EXPECT_EQ(WeatherLog(device_)[0], "start DozePanel") << "started from AppPath with the panel command";

  EXPECT_EQ(SendMessageW(panel, 6024, 0, 0), 0);  // shown: told again, over WM_COPYDATA
  RECT rect{};
  GetWindowRect(panel, &rect);
  // Once shown, the panel fills the whole screen.
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYSCREEN));
  SendMessageW(panel, 6025, 7, 9);
  SendMessageW(panel, 6027, 1, 2);
  SendMessageW(panel, 8030, 0, 0);
  EXPECT_EQ(SendMessageW(panel, WM_ERASEBKGND, 0, 0), 1);
  // Four lines: the start, the copydata for message 6024, and the two forwarded messages; 8030 and
  // WM_ERASEBKGND are not forwarded.
  ASSERT_TRUE(WaitForWeatherLog(device_, 4));

  destroy_(0, 0);
  EXPECT_TRUE(IsWindow(panel)) << "flag 0 destroys nothing";
  destroy_(1, 0);
  EXPECT_FALSE(IsWindow(panel));
  ASSERT_TRUE(WaitForWeatherLog(device_, 5));
  // 20 bytes carry "DozePanel" and its terminator as UTF-16; dwData is 0.
  EXPECT_EQ(WeatherLog(device_), (std::vector<std::string>{"start DozePanel", "copydata 0 20 DozePanel",
                                                          "message 6025 7 9", "message 6027 1 2", "close"}));
}

// The user closed the weather program the panel had started: the panel shown again, or given the
// focus, starts it again, each time.
TEST_F(PanelLibrary, StartsTheWeatherProgramAgainAfterItWasClosed) {
  const HWND panel = Create(HostRecord(u"QOR Weather", 1, 78));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Starts(device_) == 1; }));
  const struct {
    const char* what;
    UINT message;
  } cases[] = {{"panel shown", 6024}, {"panel shown again", 6026}, {"panel focused", WM_SETFOCUS}};
  // One start so far, from Create; each case below should add exactly one.
  size_t starts = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND program = FindWindowW(kWeatherClass, nullptr);
    ASSERT_NE(program, nullptr);
    // Posted, not sent, so the program closes in its own time and the wait below sees its window
    // go.
    PostMessageW(program, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([] { return FindWindowW(kWeatherClass, nullptr) == nullptr; }));
    // SendMessageW returns only once the panel has handled the message, so the program's window
    // must already be back on the next line.
    SendMessageW(panel, c.message, 0, 0);
    EXPECT_NE(FindWindowW(kWeatherClass, nullptr), nullptr) << "the panel waits for the program's window";
    ++starts;
    ASSERT_TRUE(WaitUntil([&] { return Starts(device_) == starts; })) << "started " << Starts(device_) << " times";
  }
}

TEST_F(PanelLibrary, ARunningProgramIsToldAndASecondPanelReplacesTheFirst) {
  // The program is started first with an empty command line, so its log opens with a bare "start".
  PROCESS_INFORMATION process{};
  WCHAR commandLine[] = u"";
  ASSERT_TRUE(CreateProcessW(u"\\Program Files\\Qor Weather\\Nimbra.exe", commandLine, nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, nullptr, &process));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ASSERT_TRUE(WaitForWeatherLog(device_, 1));

  const HWND first = Create(HostRecord(u"QOR Weather", 1, 78));
  ASSERT_NE(first, nullptr);
  // The panel is made only once the program has been told (the message is sent, not posted).
  EXPECT_EQ(WeatherLog(device_), (std::vector<std::string>{"start", "copydata 0 20 DozePanel"}))
      << "told before the panel was returned";
  const HWND second = Create(HostRecord(u"QOR Weather", 1, 78));
  ASSERT_NE(second, nullptr);
  // The second Create destroys the first panel, which closes the running program and starts a new
  // one with the panel command.
  EXPECT_FALSE(IsWindow(first));
  ASSERT_TRUE(WaitForWeatherLog(device_, 4));
  EXPECT_EQ(WeatherLog(device_),
            (std::vector<std::string>{"start", "copydata 0 20 DozePanel", "close", "start DozePanel"}));
}

class PanelHostProgram : public ScreenSession {};

TEST_F(PanelHostProgram, ShowsThePanelFullScreenAndClosesTheWeatherProgramWhenItEnds) {
  InstallPanelFiles(device_);
  ASSERT_TRUE(StartScreen());
  // The host is given the library's device path and the panel's name as separate arguments.
  const pid_t host = Spawn(device_.HostPath("Windows/PanelHost.exe").string(), {"\\Windows\\Sendal.dll", "QOR Weather"});
  ASSERT_NE(host, 0);
  // The log's first two lines are the start with the panel command and the copydata that tells the
  // program the panel is shown.
  ASSERT_TRUE(WaitForWeatherLog(device_, 2));
  EXPECT_EQ(WeatherLog(device_)[0], "start DozePanel");
  EXPECT_EQ(WeatherLog(device_)[1], "copydata 0 20 DozePanel") << "the panel shown";
  const HWND hostWindow = FindWindowW(u"QorPanelHost", nullptr);
  ASSERT_NE(hostWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(hostWindow));

  // SIGTERM must still end the host with exit status 0, after it tells the panel it closes and the
  // program is closed.
  kill(host, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(host, &status, 0), host);
  // The host has already been reaped by waitpid here, so it is taken out of children_.
  children_.erase(std::remove(children_.begin(), children_.end(), host), children_.end());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> log = WeatherLog(device_);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[log.size() - 2], "message 6027 0 0") << "the panel is told the host closes";
  EXPECT_EQ(log.back(), "close");
}

// The device's usual close of a full-screen program: the Back key (Escape), or "ok" at the right
// end of the task bar (two bar heights wide). Either ends the host, which closes the panel's
// weather program.
TEST_F(PanelHostProgram, EndsOnTheBackKeyAndOnTheTaskBarsOk) {
  InstallPanelFiles(device_);
  ASSERT_TRUE(StartScreen());
  const int bar = screen_link::TaskBarHeight(), width = qor::device_settings::Current().screenWidth;
  const std::string back = "key back";
  // The tap is one bar height in from the right edge and halfway down the bar, inside the
  // two-bar-wide "ok"; for example, a width of 240 and a bar of 26 give "tap 214 13".
  const std::string ok = "tap " + std::to_string(width - bar) + " " + std::to_string(bar / 2);
  for (const std::string& close : {back, ok}) {
    SCOPED_TRACE(close);
    std::error_code error;
    // Clearing the log lets each pass count its lines from zero; the error_code overload keeps a
    // missing file from throwing.
    fs::remove(device_.Root() / "nimbra.log", error);
    const pid_t host = Spawn(device_.HostPath("Windows/PanelHost.exe").string(), {"\\Windows\\Sendal.dll", "QOR Weather"});
    ASSERT_NE(host, 0);
    ASSERT_TRUE(WaitForWeatherLog(device_, 2));
    HWND hostWindow = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      hostWindow = FindWindowW(u"QorPanelHost", nullptr);
      return hostWindow != nullptr && GetForegroundWindow() == hostWindow;
    }));
    // The host must be in front for the key or tap to reach it.
    ASSERT_EQ(GetForegroundWindow(), hostWindow) << "the host is in front";
    ASSERT_TRUE(Call("idle 200 10000"));
    ASSERT_TRUE(Call(close));
    int status = 0;
    pid_t ended = 0;
    // WNOHANG makes waitpid return 0 while the host runs; if the wait times out, ended stays 0 and
    // the next assertion fails.
    WaitUntil([&] { return (ended = waitpid(host, &status, WNOHANG)) != 0; });
    ASSERT_EQ(ended, host) << "the host runs on";
    children_.erase(std::remove(children_.begin(), children_.end(), host), children_.end());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Four lines: the start, the copydata, message 6027 and the close.
    ASSERT_TRUE(WaitForWeatherLog(device_, 4));
    EXPECT_EQ(WeatherLog(device_).back(), "close") << "the panel's weather program is closed with it";
  }
}

// At the eight screen shapes, kept as a picture of each: the dialog lies whole on the screen
// under the task bar with its OK whole inside it, and a tap on OK ends it.
using Shape = DeviceShape;

class PanelSettingsShapes : public PanelHostProgram, public ::testing::WithParamInterface<Shape> {};

TEST_P(PanelSettingsShapes, ThePanelsSettingsDialogRunsOnTheLibrarysProcedureAndItsOKEndsIt) {
  const Shape& shape = GetParam();
  InstallPanelFiles(device_);
  ASSERT_TRUE(SetScreen(shape.width, shape.height, shape.dpi));
  ASSERT_TRUE(StartScreen());
  // One command line, as another device program starts the host.
  const pid_t host =
      Spawn(device_.HostPath("Windows/PanelHost.exe").string(), {"\"\\Windows\\Sendal.dll\" \"QOR Weather\" --settings"});
  ASSERT_NE(host, 0);
  HWND dialog = nullptr;
  // The dialog is found by its title, and only once it is visible.
  ASSERT_TRUE(WaitUntil([&] { return (dialog = FindWindowW(nullptr, u"QOR Weather Settings")) != nullptr && IsWindowVisible(dialog); }));
  ASSERT_TRUE(Call("idle 300 10000"));
  const Picture shot = Shot(std::string("panel_settings_") + shape.name);
  ASSERT_EQ(shot.width, shape.width);
  RECT box{}, ok{};
  ASSERT_TRUE(GetWindowRect(dialog, &box));
  ASSERT_TRUE(GetWindowRect(GetWindow(dialog, GW_CHILD), &ok));  // its one item
  // The dialog must sit fully below the task bar and inside the screen's width and height.
  EXPECT_TRUE(box.left >= 0 && box.top >= screen_link::TaskBarHeight() && box.right <= shape.width && box.bottom <= shape.height)
      << "the dialog is not whole on the screen";
  EXPECT_TRUE(ok.left >= box.left && ok.top >= box.top && ok.right <= box.right && ok.bottom <= box.bottom)
      << "OK is not whole in the dialog";
  // The tap goes to OK's centre in screen coordinates.
  ASSERT_TRUE(Call("tap " + std::to_string((ok.left + ok.right) / 2) + " " + std::to_string((ok.top + ok.bottom) / 2)));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "OK left the dialog open";
  // Closing the settings dialog must not end the host.
  EXPECT_NE(FindWindowW(u"QorPanelHost", nullptr), nullptr) << "the host runs on";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PanelSettingsShapes,
                         ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

}  // namespace
}  // namespace qor::test
