// The device installer announcing the weather component to the programs that hold it: a
// holder lets the library go while the component is taken away and loads it again once it is
// installed, all driven by the real installer in another process.
#include "component/ambrel.h"
#include "component_fixture.h"


#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qor::test::CCountingAmbrel;
using qor::test::ComponentTest;

class InstallerAnnouncementTest : public ComponentTest {
 protected:
  void SetUp() override {
    Install("Ambrel.dll", "\\Windows\\Ambrel.dll");
    DeliverPrograms();
  }

  void DeliverPrograms() {
    fs::create_directories(device_.Root() / "Setup");
    for (const char* name : {"Pellick.exe", "Quillon.exe", "Quillon.dll"}) std::ofstream(device_.Root() / "Setup" / name) << name;
  }

  int RunInstaller(std::vector<std::string> arguments) { return RunProgram("qorinstall", std::move(arguments)); }
};

TEST_F(InstallerAnnouncementTest, UninstallDropsTheLibraryAndInstallLoadsItAgain) {
  ASSERT_EQ(RunInstaller({"\\Setup"}), 0);
  CCountingAmbrel holder;
  ASSERT_NE(holder.GetModule(), nullptr);
  ASSERT_NE(holder.GetTransport().GetWindow(), nullptr);

  ASSERT_EQ(RunInstaller({"--uninstall", "--keep-sources"}), 0);
  EXPECT_EQ(holder.unloading.load(), 1) << "told before the installer returned";
  EXPECT_EQ(holder.GetModule(), nullptr);
  EXPECT_EQ(holder.ready.load(), 0);

  DeliverPrograms();
  ASSERT_EQ(RunInstaller({"\\Setup"}), 0);
  EXPECT_EQ(holder.ready.load(), 1);
  EXPECT_NE(holder.GetModule(), nullptr);
  EXPECT_EQ(holder.unloading.load(), 1);
}

}  // namespace
