// The options sheet's Sync page: "Update on add" taken only when the sheet is confirmed, the
// page's own menu bar in front while it is, and its button starting the service's options.
#include "options_screen.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace qor::test {
namespace {

constexpr int kUpdateOnAdd = 1024, kDownloadOptions = 1172;

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class SyncPage : public OptionsScreen {};

TEST_F(SyncPage, ConfirmedTheUncheckedBoxIsStoredAndTheButtonStartsTheServiceOptions) {
  UseScreen(480, 640, 192);
  PutSetting(u"Update on add", 1);
  // A stand-in at the service options program's place notes its start.
  std::filesystem::create_directories(device_.HostPath("Windows"));
  std::filesystem::copy_file(BuildOutput("fake_options_program"), device_.HostPath("Windows/Quillon.exe"));
  Open();
  const HWND unitsPage = Page();
  ASSERT_TRUE(TapTab(1));
  ASSERT_NE(Page(), unitsPage);
  EXPECT_TRUE(Checked(PageControl(kUpdateOnAdd)));
  EXPECT_TRUE(IsWindowVisible(MenuBarOf(Page()))) << "the page in front shows its own menu bar";
  EXPECT_FALSE(IsWindowVisible(MenuBarOf(unitsPage)));
  EXPECT_EQ(ScreenHash("options_sync_480x640"), 6091431987020509075ull);

  ASSERT_TRUE(TapWindow(PageControl(kDownloadOptions)));
  const auto started = device_.Root() / "options_started.txt";
  WaitUntil([&] { return std::filesystem::exists(started); });
  EXPECT_TRUE(std::filesystem::exists(started)) << "\\Windows\\Quillon.exe started";
  EXPECT_TRUE(IsWindow(sheet_)) << "the sheet stays";

  ASSERT_TRUE(TapWindow(PageControl(kUpdateOnAdd)));
  EXPECT_FALSE(Checked(PageControl(kUpdateOnAdd)));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Ends());
  DWORD updateOnAdd = 7;
  ASSERT_TRUE(GetSetting(u"Update on add", &updateOnAdd));
  EXPECT_EQ(updateOnAdd, 0u);
  EXPECT_EQ(Posts(), (std::vector<std::string>{"weather 1130 1 0"})) << "no units or cache change";
}

TEST_F(SyncPage, ClosedWithoutOKTheLoadedValueIsKeptAndAMissingServiceProgramIsNoMatter) {
  UseScreen(240, 320, 96);
  PutSetting(u"Update on add", 1);
  Open();
  ASSERT_TRUE(TapTab(1));
  EXPECT_EQ(ScreenHash("options_sync_240x320"), 11916265625188339926ull);
  ASSERT_TRUE(TapWindow(PageControl(kDownloadOptions)));  // no \Windows\Quillon.exe: nothing shows
  EXPECT_EQ(OpenedCount(ui::OpenedKind::MessageBox), 0u);
  ASSERT_TRUE(TapWindow(PageControl(kUpdateOnAdd)));
  EXPECT_FALSE(Checked(PageControl(kUpdateOnAdd)));
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
  DWORD updateOnAdd = 7;
  ASSERT_TRUE(GetSetting(u"Update on add", &updateOnAdd));
  EXPECT_EQ(updateOnAdd, 1u);
  EXPECT_EQ(Posts(), (std::vector<std::string>{"weather 1130 1 0"}));
}

}  // namespace
}  // namespace qor::test
