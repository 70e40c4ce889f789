// The device scripts' waiter: it answers as soon as the weather service runs and the named
// client is among its clients, keeps waiting while either is missing, and gives up after its
// limit saying which was missing.
#include "device_session.h"
#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

class DeviceWaitTest : public qor::test::DeviceTest {
 protected:
  void TearDown() override {
    if (waiter_ > 0) {
      kill(waiter_, SIGKILL);
      waitpid(waiter_, nullptr, 0);
    }
  }

  // devicewait started with these arguments after the program's name, its messages in a file.
  pid_t Start(const std::vector<std::string>& arguments) {
    const std::string program = qor::test::BuildOutput("devicewait").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, Messages().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
  }
  static int ExitCode(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int Run(const std::vector<std::string>& arguments) { return ExitCode(Start(arguments)); }
  std::vector<std::string> ForClient(const std::string& name, const std::string& most) const {
    return {"--device", device_.Root().string(), "service-client", name, most};
  }
  std::string Messages() const { return (device_.Root() / "devicewait.err").string(); }
  std::string ReadMessages() const {
    std::ifstream in(Messages());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  pid_t waiter_ = 0;
};

TEST_F(DeviceWaitTest, AnswersOnceTheServiceRunsAndTheClientJoinedAndSaysWhatWasMissingAfterItsLimit) {
  EXPECT_EQ(Run(ForClient("Probe", "100")), 1);
  EXPECT_NE(ReadMessages().find("the weather service's window is not up"), std::string::npos) << ReadMessages();

  CDeviceSession session(device_);
  ASSERT_TRUE(session.Start());
  EXPECT_EQ(Run(ForClient("Probe", "100")), 1);
  EXPECT_NE(ReadMessages().find("the weather service runs, but Probe is not among its clients"), std::string::npos)
      << ReadMessages();

  // Waiting with room to spare: it is still waiting while the client has not joined, and
  // answers once it has.
  waiter_ = Start(ForClient("Probe", "120000"));
  ASSERT_GT(waiter_, 0);
  EXPECT_EQ(waitpid(waiter_, nullptr, WNOHANG), 0) << "answered before the client joined";
  const pid_t client = session.StartClient("Probe", {"attach"});
  EXPECT_EQ(session.WaitClient(client), 0);
  EXPECT_EQ(ExitCode(waiter_), 0) << ReadMessages();
  waiter_ = 0;
  EXPECT_EQ(Run(ForClient("Probe", "0")), 0);
  EXPECT_EQ(Run(ForClient("Other", "0")), 1);
}

TEST_F(DeviceWaitTest, AWrongCommandLineIsRefused) {
  const std::string root = device_.Root().string();
  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {}, {"--device", root, "service-client", "Probe"}, {"--device", root, "service-client", "Probe", "soon"},
           {"--device", root, "service-client", "", "10"}, {"--device", root, "window", "Probe", "10"},
           {"--device", root, "service-client", "Probe", "-5"}})
    EXPECT_EQ(Run(wrong), 2);
}

}  // namespace
