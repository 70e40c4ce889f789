// The options program started from the menu of Nimbra.exe's City screen in the screen program: its sheet
// comes in front of the weather program and stays there while the weather program's screens
// change behind it, and once it is closed the weather program is in front again.
#include "layout_entries.h"
#include "nimbra_device.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/dialogs.h>
#include <win/system_info.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// Berlin's page on 1 June 2026 at 9:41 on a 480 x 640 screen, the weather program in front.
const uint64_t kBerlinPage = 4554358461772709203ull;

class NimbraOptionsTest : public NimbraDevice {
 protected:
  // The options program was started by the weather program, not by the test: a sheet left
  // open by a failure is closed, and its program ended when it does not close.
  void TearDown() override {
    DWORD program = 0;
    if (sheet_ && GetWindowThreadProcessId(sheet_, &program) && program) {
      PostMessageW(sheet_, WM_CLOSE, 0, 0);
      if (!WaitUntil([&] { return !IsWindow(sheet_); })) kill(static_cast<pid_t>(program), SIGKILL);
    }
    NimbraDevice::TearDown();
  }
  // The options sheet: a visible top-level dialog.
  static HWND WaitForSheet() {
    HWND sheet = nullptr;
    WaitUntil([&] {
      for (HWND w = FindWindowW(WC_DIALOG, nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        WCHAR name[32] = {};
        GetClassNameW(w, name, 32);
        if (std::u16string(name) == WC_DIALOG && IsWindowVisible(w) && !GetParent(w)) return (sheet = w) != nullptr;
      }
      return false;
    });
    return sheet;
  }
  HWND sheet_ = nullptr;
};

TEST_F(NimbraOptionsTest, TheOptionsSheetStaysInFrontOfTheWeatherProgramAndGivesTheFrontBack) {
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  const fs::path folder = device_.HostPath("\\Program Files\\Qor Weather");
  fs::copy_file(BuildOutput("Corvale.exe"), folder / "Corvale.exe");
  EXPECT_EQ(Shot("options_1_page", kBerlinPage).Hash(), kBerlinPage);

  // The City screen's menu, and its "Options".
  ASSERT_TRUE(Call("key softkey1"));
  ASSERT_TRUE(Call("key softkey2"));
  Shot("options_2_cities_menu");
  ASSERT_TRUE(Call(TapEntry(u"CitiesMenu", u"Item1001", 480, 640, 192)));
  const HWND sheet = sheet_ = WaitForSheet();
  ASSERT_NE(sheet, nullptr);
  DWORD sheetProcess = 0;
  GetWindowThreadProcessId(sheet, &sheetProcess);
  EXPECT_NE(static_cast<pid_t>(sheetProcess), nimbra) << "a program of its own";

  // The weather program, now behind, closes its City screen and may reload its page: the sheet
  // keeps the front all the same, once the screen is quiet.
  ASSERT_TRUE(Call("idle 300 10000"));
  const Picture options = Shot("options_3_sheet");
  EXPECT_EQ(GetForegroundWindow(), sheet);
  EXPECT_EQ(options.At(240, 500), GetSysColor(COLOR_WINDOW)) << "the sheet's page over the weather program";

  // "ok" in the task bar closes the sheet; the weather program comes to the front again.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ASSERT_TRUE(Call("tap " + std::to_string(GetSystemMetrics(SM_CXSCREEN) - work.top) + " " + std::to_string(work.top / 2)));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sheet); }));
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));
  EXPECT_EQ(Shot("options_4_page_again", kBerlinPage).Hash(), kBerlinPage);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

}  // namespace
}  // namespace qor::test
