// "Corvale.exe" as the weather program starts it: from its folder, without a command line; it
// needs the cities database beside it, opens its sheet on the Units page, and saves and tells
// the weather program when the sheet is done.
#include "options_screen.h"

#include "test_paths.h"

#include <win/message_box.h>
#include <win/registry.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

class OptionsProgram : public OptionsScreen {
 protected:
  pid_t Start(bool withDatabase) {
    const fs::path folder = device_.HostPath("Program Files/Qor Weather");
    fs::copy_file(BuildOutput("Corvale.exe"), folder / "Corvale.exe", fs::copy_options::overwrite_existing);
    if (withDatabase) {
      fs::create_directories(folder / "data");
      fs::copy_file(BuildOutput("data/Weather.db"), folder / "data/Weather.db");
    }
    if (!StartScreen()) return 0;
    return Spawn((folder / "Corvale.exe").string(), {});
  }
  // The program's sheet, once it is there.
  static HWND WaitForSheet() {
    HWND sheet = nullptr;
    WaitUntil([&] { return (sheet = FindWindowW(nullptr, u"QOR Weather")) != nullptr; });
    return sheet;
  }
  int Wait(pid_t program) {
    int status = -1;
    PumpUntil([&] { return waitpid(program, &status, WNOHANG) == program; });
    children_.erase(std::remove(children_.begin(), children_.end(), program), children_.end());
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(OptionsProgram, WithoutTheCitiesDatabaseItSaysSoAndWritesNothing) {
  UseScreen(240, 320, 96);
  HKEY settings = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", 0, KEY_ALL_ACCESS,
                          &settings),
            ERROR_SUCCESS);
  RegDeleteValueW(settings, u"Units");
  RegCloseKey(settings);
  ui::ScriptMessageBoxAnswers({IDOK});
  const pid_t program = Start(false);
  ASSERT_NE(program, 0);
  EXPECT_EQ(Wait(program), 0);
  EXPECT_EQ(ui::MessageBoxLog(), (std::vector<std::string>{"QOR Weather|Error opening cities database!|1"}));
  DWORD units = 0;
  EXPECT_FALSE(GetSetting(u"Units", &units)) << "nothing loaded, nothing saved";
  EXPECT_TRUE(Posts().empty());
}

TEST_F(OptionsProgram, OpensOnTheUnitsPageAndDoneSavesAndTellsTheWeatherProgram) {
  UseScreen(240, 320, 96);
  PutSetting(u"Units", 0x301);
  const pid_t program = Start(true);
  ASSERT_NE(program, 0);
  const HWND sheet = WaitForSheet();
  ASSERT_NE(sheet, nullptr);
  Call("idle 300 10000");
  EXPECT_NE(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
  std::vector<uint8_t> png;
  if (Call("screen", nullptr, &png)) Keep(png, "options_program_240x320.png");
  ASSERT_TRUE(TapDone());
  EXPECT_EQ(Wait(program), 0);
  DWORD units = 0, updateOnAdd = 0;
  EXPECT_TRUE(GetSetting(u"Units", &units));
  EXPECT_EQ(units, 0x301u) << "loaded and saved back";
  EXPECT_TRUE(GetSetting(u"Update on add", &updateOnAdd)) << "a value missing at the start is written";
  EXPECT_EQ(Posts(), (std::vector<std::string>{"weather 1130 1 0"}));
}

TEST_F(OptionsProgram, ItsSheetComesInFrontOfTheProgramThatStartedIt) {
  UseScreen(240, 320, 96);
  ASSERT_TRUE(StartScreen());
  const HWND starter = StartWindow("starter", RECT{0, 26, 240, 320}, 0x3060C0);
  ASSERT_NE(starter, nullptr);
  Call("idle 300 10000");
  ASSERT_EQ(GetForegroundWindow(), starter);
  const fs::path folder = device_.HostPath("Program Files/Qor Weather");
  fs::copy_file(BuildOutput("Corvale.exe"), folder / "Corvale.exe");
  fs::create_directories(folder / "data");
  fs::copy_file(BuildOutput("data/Weather.db"), folder / "data/Weather.db");
  const pid_t program = Spawn((folder / "Corvale.exe").string(), {});
  ASSERT_NE(program, 0);
  const HWND sheet = WaitForSheet();
  ASSERT_NE(sheet, nullptr);
  Call("idle 300 10000");
  EXPECT_EQ(GetForegroundWindow(), sheet);
  EXPECT_EQ(Screen().At(200, 200), GetSysColor(COLOR_WINDOW)) << "the page, not the starter's blue";
  ASSERT_TRUE(TapDone());
  EXPECT_EQ(Wait(program), 0);
}

}  // namespace
}  // namespace qor::test
