// The screens' commands that start other programs or screens: the options program
// "Corvale.exe" from the program folder without a command line (the City screen's command 1001,
// the page's soft keys in panel mode), the globe at the shown city and the City screen from the
// Weather page.
#include "config/app_path.h"
#include "screen_test_support.h"
#include "wait_until.h"
#include "screens/city_dialog.h"
#include "screens/screen_services.h"
#include "screens/weather_page_dialog.h"

#include <win/device_paths.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace XmlLayouts;
using namespace screens_test;

class StartingPrograms : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    GetAppPath(u"\\Program Files\\Qor Weather\\");
    folder_ = qor::device::HostPath(u"\\Program Files\\Qor Weather");
    std::filesystem::create_directories(folder_);
    // A stand-in options program that notes how many arguments it was given (written aside
    // and renamed, so the note is whole once it is there).
    const auto program = folder_ / "Corvale.exe";
    const std::string mark = (folder_ / "options_started").string();
    std::ofstream(program) << "#!/bin/sh\necho $# > \"" << mark << ".part\" && mv \"" << mark << ".part\" \"" << mark << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    page_ = new CWeatherPageDialog(manager_);
    page_->AddRef();
    ScreenServices().mainDialog = page_;
  }
  void TearDown() override {
    ScreenServices().mainDialog = nullptr;
    ScreenServices().panelMode = false;
    page_->Release();
    ScreenTest::TearDown();
  }
  HRESULT Command(IDialogObject* dialog, int command) {
    const DIALOG_OBJECT_INFO info = Info();
    return dialog->OnEvent(&info, DIALOG_EVENT_COMMAND, command, nullptr);
  }
  // What the stand-in wrote: its argument count, or "" when it did not run.
  std::string OptionsStarted() {
    const auto mark = folder_ / "options_started";
    qor::test::WaitUntil([&] { return std::filesystem::exists(mark); });
    std::string arguments;
    std::ifstream(mark) >> arguments;
    std::filesystem::remove(mark);
    return arguments;
  }

  std::filesystem::path folder_;
  CWeatherPageDialog* page_ = nullptr;
};

TEST_F(StartingPrograms, TheCityScreensOptionsCommandStartsTheOptionsProgram) {
  Follow(2);
  auto* city = new CCityDialog;
  city->AddRef();
  EXPECT_EQ(Command(city, 1001), S_OK);
  EXPECT_EQ(OptionsStarted(), "0");
  city->Release();
}

TEST_F(StartingPrograms, ThePagesSoftKeysStartTheOptionsProgramInPanelMode) {
  Follow(1);
  ScreenServices().panelMode = true;
  EXPECT_EQ(Command(page_, 4), S_OK);
  EXPECT_EQ(OptionsStarted(), "0");
  EXPECT_EQ(Command(page_, 5), S_OK);
  EXPECT_EQ(OptionsStarted(), "0");
}

TEST_F(StartingPrograms, ThePageOpensTheGlobeAndTheCityScreen) {
  Follow(2);
  EXPECT_EQ(Command(page_, 1004), S_OK);
  EXPECT_EQ(Command(page_, 1002), S_OK);
  ASSERT_EQ(manager_->opened.size(), 2u);
  EXPECT_EQ(manager_->opened[0], u"Globe:3");
  EXPECT_EQ(manager_->opened[1], u"City:3");
}

}  // namespace
