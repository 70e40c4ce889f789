// The resource compiler refuses malformed scripts with a message that names the place, and
// leaves no output behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "temp_device.h"
#include "test_paths.h"

namespace {

// Each Compile writes the script and its helper files afresh into the device root, so scripts can
// refer to them by relative name.
class RescompTest : public qor::test::DeviceTest {
 protected:
  // Runs the compiler on `script`; returns its exit code and its error output.
  int Compile(const std::string& script, std::string& errors) {
    auto folder = device_.Root();
    std::ofstream(folder / "test.qrc") << script;
    // data.bin is readable input for rcdata statements. fake.bmp exists but is not an image, so
    // the bitmap case fails on format rather than on reading.
    std::ofstream(folder / "data.bin") << "data";
    std::ofstream(folder / "fake.bmp") << "not a bitmap at all";
    output_ = folder / "out.cpp";
    // Paths are single-quoted for the shell, and 2>&1 sends the compiler's error output into the
    // pipe read below.
    std::string command = qor::test::BuildOutput("rescomp").string() + " '" + (folder / "test.qrc").string() +
                          "' '" + output_.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    errors.clear();
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) errors.append(buffer, n);
    int status = ::pclose(pipe);
    // The result is -1 when the compiler ended by a signal instead of exiting, so it can never
    // match the expected exit codes of 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Remembered so that tests can check whether the compiler left an output file.
  std::filesystem::path output_;
};

TEST_F(RescompTest, AcceptsAWellFormedScript) {
  std::string errors;
  EXPECT_EQ(Compile("strings { 1 \"a\" }\nrcdata 2 \"data.bin\"\n", errors), 0) << errors;
  EXPECT_TRUE(std::filesystem::exists(output_));
}

TEST_F(RescompTest, RejectsMalformedScriptsWithTheLine) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"strings {\n 1 \"a\"\n 1 \"b\"\n}\n", "test.qrc:3: string 1 declared twice"},
      {"strings {\n 1 \"open\n}\n", "test.qrc:2: string not closed"},
      {"strings { 1 \"a\"\n", "strings block not closed"},
      {"strings { 70000 \"a\" }", "string ids run from 0 to 65535"},
      {"\nrcdata 5 \"missing.bin\"\n", "test.qrc:2: cannot read file"},
      {"rcdata 5 \"data.bin\"\nrcdata 5 \"data.bin\"\n", "test.qrc:2: resource 5 of type 10 declared twice"},
      {"bitmap 1 \"fake.bmp\"", "not a bitmap file"},
      {"icon 1 \"data.bin\"", "not an icon file"},
      {"dialogue 1 \"data.bin\"", "unknown statement 'dialogue'"},
      {"resource WIDGET 1 \"data.bin\"", "unknown resource type 'WIDGET'"},
      {"strings { 1 \"bad \\q escape\" }", "unknown escape"},
      {"/* never closed", "comment not closed"},
      {"#include \"nothing.h\"", "cannot read"},
      {"strings { 1 \"\xff\xfe\" }", "invalid UTF-8"},
  };
  // Each script must make the compiler exit with 1, report a message containing the expected text
  // and leave out.cpp absent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string errors;
    EXPECT_EQ(Compile(c.script, errors), 1);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(output_));
  }
}

}  // namespace
