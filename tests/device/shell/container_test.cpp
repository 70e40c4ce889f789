// The shell container stand-in hosting the item as an embedded item on a running device: it
// asks the forecast range, each day's icon with its temperatures and to show a day, and has the
// plug-in paint the first city's condition into a 16-bit picture; its menu module answers for
// the current city.
#include "test_paths.h"
#include "today_device.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

namespace qor::test {
namespace {

class ContainerStandIn : public TodayDevice {};

TEST_F(ContainerStandIn, AsksTheItemAndPaintsItsPlugIn) {
  UseScreen(480, 640, 192);
  InstallItem();
  FollowCity(2950159, u"Berlin", u"DE", -60, -60);
  std::filesystem::copy_file(BuildOutput("Lintara.exe"), device_.Root() / "Windows/Lintara.exe");
  const std::string report = (device_.Root() / "report.txt").string();
  const pid_t container = Spawn((device_.Root() / "Windows/Lintara.exe").string(), {"--report", report, "30"});
  ASSERT_NE(container, 0);
  int status = 0;
  ASSERT_EQ(waitpid(container, &status, 0), container);
  children_.clear();
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the forecast reached the embedded item";
  std::map<std::string, std::string> lines;
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    const std::string key = line.substr(0, space);
    lines[key == "day" ? line.substr(0, line.find(' ', space + 1)) : key] = line.substr(line.find(' ', key == "day" ? space + 1 : 0) + 1);
  }
  // Six days from today, 1 June.
  EXPECT_EQ(lines["range"], "0 5");
  // Monday: clear, 21 by day and 8 at night; each day's icon is its own picture.
  ASSERT_EQ(lines["day 0"].substr(0, 7), "1 21 8 ");
  ASSERT_EQ(lines["day 1"].substr(0, 7), "1 22 9 ");
  EXPECT_NE(lines["day 0"].substr(7), lines["day 1"].substr(7));
  EXPECT_EQ(lines["day 0"].substr(7), "28dcb4890d36287f") << "the clear-sky cell, rows of the full strip width";
  EXPECT_EQ(lines["plugin"], "a34910106739b8bb") << "the clear-sky icon blended onto the 16-bit picture";
  EXPECT_EQ(lines["tab"], "1");
  EXPECT_EQ(lines["show"], "1");
  // The menu module's Weather menu reads the stored forecast itself: loaded (0), clear (code 2),
  // 21 and 8 degrees, and a refresh the service accepted (1); it asked to show the item.
  EXPECT_EQ(lines["menu"], "Berlin 0 2 21 8 1");
  EXPECT_EQ(lines["shown"], "\"QOR Weather\"");
  EXPECT_TRUE(WaitForLaunch("Nimbra.exe Select 2950159 0")) << ::testing::PrintToString(Launches());
}

}  // namespace
}  // namespace qor::test
