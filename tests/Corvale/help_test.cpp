// Help asked of the options sheet reaches the page in front, which opens its topic in the help
// viewer; the about box opens the weather program's contents.
#include "options_screen.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qor::test {
namespace {

class OptionsHelp : public OptionsScreen {
 protected:
  // The viewers started so far, "<program> <command line>", once `count` have written.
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
};

TEST_F(OptionsHelp, ThePageInFrontAndTheAboutBoxOpenTheirTopics) {
  UseScreen(240, 320, 96);
  // A stand-in viewer notes how it was started.
  std::filesystem::create_directories(device_.HostPath("Windows"));
  std::filesystem::copy_file(BuildOutput("today_launch_probe"), device_.HostPath("Windows/PegHelp.exe"));
  Open();
  SendMessageW(sheet_, WM_HELP, 0, 0);
  EXPECT_EQ(Launches(1), (std::vector<std::string>{"PegHelp.exe file:Nimbra.htm#options_units"}));
  ASSERT_TRUE(TapTab(2));
  SendMessageW(sheet_, WM_HELP, 0, 0);
  EXPECT_EQ(Launches(2).back(), "PegHelp.exe file:Nimbra.htm#options_cache");
  ASSERT_TRUE(TapTab(1));
  SendMessageW(sheet_, WM_HELP, 0, 0);
  EXPECT_EQ(Launches(3).back(), "PegHelp.exe file:Nimbra.htm#options_sync");

  PostMessageW(Page(), WM_COMMAND, 32789, 0);  // the menu's "About..."
  const HWND about = WaitForOpened(ui::OpenedKind::Dialog, 1);
  ASSERT_NE(about, nullptr);
  SendMessageW(about, WM_HELP, 0, 0);
  EXPECT_EQ(Launches(4).back(), "PegHelp.exe file:Nimbra.htm#Main_Contents");
  PostMessageW(about, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && IsWindow(about); ++i) Call("idle 50 1000");
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

}  // namespace
}  // namespace qor::test
