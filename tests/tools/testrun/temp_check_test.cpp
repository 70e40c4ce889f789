// The check of the tests' temporary folder as a run judges it: a small CTest suite of its own,
// its tests shell commands between the check's two steps (test_temp_noted before them,
// test_temp_left_empty after), run through tools/ctest-second-try.sh as the sanitizer run runs
// the whole suite. What a test leaves fails the run, whether or not another test needed a
// second try, and so does the socket folder a device too deep for its own leaves outside it.
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

class TempCheck : public DeviceTest {
 protected:
  fs::path Suite() const { return device_.Root() / "suite"; }
  fs::path Temp() const { return device_.Root() / "temp"; }

  // The suite's CTestTestfile.cmake: the check's two steps around the tests (name, command).
  void WriteSuite(const std::vector<std::pair<std::string, std::string>>& tests) const {
    fs::create_directories(Suite());
    fs::create_directories(Temp());
    const std::string script = (SourceRoot() / "cmake/test_temp_check.cmake").string();
    const std::string step = "\"cmake\" \"-DFOLDER=" + Temp().string() + "\" \"-DNOTE=" +
                             (Suite() / "Testing/Temporary/temp-before-tests.txt").string() + "\"";
    std::ofstream file(Suite() / "CTestTestfile.cmake");
    file << "add_test(test_temp_noted " << step << " -DSTEP=note -P \"" << script << "\")\n"
         << "set_tests_properties(test_temp_noted PROPERTIES FIXTURES_SETUP qor_test_temp)\n"
         << "add_test(test_temp_left_empty " << step << " -DSTEP=check -P \"" << script << "\")\n"
         << "set_tests_properties(test_temp_left_empty PROPERTIES FIXTURES_CLEANUP qor_test_temp)\n";
    for (const auto& [name, command] : tests)
      file << "add_test(" << name << " sh -c \"" << command << "\")\n"
           << "set_tests_properties(" << name << " PROPERTIES FIXTURES_REQUIRED qor_test_temp)\n";
  }

  // Runs the suite through the second-try script; its exit status, and its output in `output`.
  int RunWithSecondTry(std::string* output) const {
    const std::string command = "sh '" + (SourceRoot() / "tools/ctest-second-try.sh").string() + "' '" +
                                Suite().string() + "' --output-on-failure 2>&1";
    output->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) *output += buffer;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(TempCheck, WhatATestLeavesFailsTheRunEvenWhenAnotherTestNeededASecondTry) {
  // Fails on its first run only (its mark sits in the suite's folder, not the checked one).
  const std::string failsOnce = "test -e '" + (device_.Root() / "suite/tried").string() + "' || { touch '" +
                                (device_.Root() / "suite/tried").string() + "'; exit 1; }";
  const std::string leaves = "touch '" + (device_.Root() / "temp/left-behind").string() + "'";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> tests;
    bool passes;
    const char* said;
  } cases[] = {
      {"a test leaves a file and another needs a second try",
       {{"leaves_a_file", leaves}, {"fails_once", failsOnce}},
       false,
       "left-behind"},
      {"a test leaves a file", {{"leaves_a_file", leaves}, {"passes", "true"}}, false, "left-behind"},
      {"a test needs a second try and nothing is left", {{"fails_once", failsOnce}, {"passes", "true"}}, true,
       "passed only on their second try:\n  fails_once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Suite());
    fs::remove_all(Temp());
    WriteSuite(c.tests);
    std::string output;
    const int status = RunWithSecondTry(&output);
    EXPECT_EQ(status == 0, c.passes) << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << output;
  }
}

// A device whose folder is too deep for socket paths keeps its sockets in a short folder of the
// user's, "<XDG_RUNTIME_DIR or /tmp>/qor-<uid>/<hash>", whose file "root" names the device: one
// that names a device in the checked folder and outlives the run fails it; another device's
// does not.
TEST_F(TempCheck, ADevicesSocketFolderLeftOutsideFailsTheRun) {
  const fs::path user = "/tmp/qor-" + std::to_string(geteuid());
  mkdir(user.c_str(), 0700);
  const fs::path ours = user / ("ffffffff" + std::to_string(getpid()));
  const fs::path others = user / ("eeeeeeee" + std::to_string(getpid()));
  const std::string leaves = "mkdir -p '" + ours.string() + "' '" + others.string() + "' && echo '" +
                             (Temp() / "qor-device-deep").string() + "' > '" + ours.string() + "/root' && echo '" +
                             device_.Root().string() + "-elsewhere/qor-device-deep' > '" + others.string() + "/root'";
  WriteSuite({{"leaves_a_socket_folder", leaves}});
  std::string output;
  EXPECT_NE(RunWithSecondTry(&output), 0) << output;
  EXPECT_NE(output.find(ours.string() + " (the socket folder of " + (Temp() / "qor-device-deep").string() + ")"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find(others.string()), std::string::npos) << output;
  fs::remove_all(ours);
  fs::remove_all(others);
}

}  // namespace
}  // namespace qor::test
