// Two processes editing the one source list at the same time, under the list's mutex.
#include "source_editing.h"
#include "weathersources/WeatherSourceManager.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Passed to posix_spawn so the editor inherits this process's environment.
extern char** environ;

namespace {

class SourceProcessesTest : public qor::test::DeviceTest {
 protected:
  // Kills and reaps the editor if one was started, so a test that stops early leaves no process
  // behind; child_ stays -1 when spawning never ran.
  ~SourceProcessesTest() override {
    if (out_) fclose(out_);
    if (in_) fclose(in_);
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  bool StartEditor(const std::string& prefix, int rounds) {
    int toChild[2];
    int fromChild[2];
    // toChild carries lines to the editor's stdin and fromChild brings its stdout back; the file
    // actions put them on descriptors 0 and 1 and close the ends the editor does not use.
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::string program = qor::test::BuildOutput("source_editor").string();
    std::string count = std::to_string(rounds);
    std::vector<char*> argv{program.data(), const_cast<char*>(prefix.c_str()), count.data(), nullptr};
    const int rc = posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copies of the editor's ends lets ReadLine see end of file once the
    // editor exits.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    return rc == 0;
  }

  // Gives "<eof>" once the editor's output is closed, so the read loop stops even if "end" never
  // comes.
  std::string ReadLine() {
    char line[512];
    if (!std::fgets(line, sizeof line, out_)) return "<eof>";
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  pid_t child_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// Splits each "id|name|file" line at its first two bars, adding the id to *ids and returning the
// names.
std::set<std::string> NamesOf(const std::string& list, std::set<std::string>* ids) {
  std::set<std::string> names;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t first = line.find('|');
    const size_t second = line.find('|', first + 1);
    ids->insert(line.substr(0, first));
    names.insert(line.substr(first + 1, second - first - 1));
  }
  return names;
}

TEST_F(SourceProcessesTest, TwoProcessesEditingAtOnceEndWithTheSameList) {
  constexpr int kRounds = 40;
  auto* manager = new CWeatherSourceManager();
  manager->AddRef();
  ASSERT_TRUE(StartEditor("Child", kRounds));
  EXPECT_TRUE(qor::test::EditSources(*manager, "Test", kRounds));
  ASSERT_EQ(ReadLine(), "done");
  // The editor rereads only after this process has finished editing and sent "go", so both lists
  // should hold every edit of both processes.
  std::fputs("go\n", in_);
  std::fflush(in_);
  std::string childList;
  for (std::string line = ReadLine(); line != "end" && line != "<eof>"; line = ReadLine()) childList += line + "\n";

  ASSERT_EQ(manager->Reload(), S_OK);
  const std::string ownList = qor::test::ListText(*manager);
  EXPECT_EQ(childList, ownList);

  std::set<std::string> expected = qor::test::ExpectedNames("Test", kRounds);
  expected.merge(qor::test::ExpectedNames("Child", kRounds));
  std::set<std::string> ids;
  EXPECT_EQ(NamesOf(ownList, &ids), expected);
  // As many distinct ids as names shows that no two surviving sources share an id.
  EXPECT_EQ(ids.size(), expected.size()) << "every source kept its own id";
  manager->Release();
}

}  // namespace
