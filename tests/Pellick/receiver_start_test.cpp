// Starting the receiver from several requester processes: the requesters look for it and start
// it under the receiver mutex, so a missing receiver asked for by two at once starts once and
// both are answered, and no requester starts it while another holds the mutex.
#include "receiver_device.h"
#include "wait_until.h"

#include <win/kernel.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qor::test::WaitUntil;

// The names every requester and the receiver agree on.
constexpr char16_t kReceiverMutex[] = u"18A3D557-D4F6-12f8-0488-C97FB3BA20A5";
constexpr char16_t kReceiverClass[] = u"PELLICK{D8ECE8D5-1B99-421c-A4D5-FC2D569A2CE7}";

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ReceiverStart : public qor::test::ReceiverDeviceTest {
 protected:
  void SetUp() override {
    ReceiverDeviceTest::SetUp();
    SetReceiverIdleTime(1000);
    server_.Routes().Get("/weather", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("sunny, 21 C", "text/plain");
    });
    ASSERT_TRUE(server_.Start());
    // The device's receiver notes each start of it, then becomes the real program.
    const fs::path windows = device_.Root() / "Windows";
    fs::rename(windows / "Pellick.exe", windows / "Pellick.real");
    std::ofstream(windows / "Pellick.exe") << "#!/bin/sh\necho started >> '" << Starts().string() << "'\nexec '"
                                          << (windows / "Pellick.real").string() << "' \"$@\"\n";
    chmod((windows / "Pellick.exe").c_str(), 0755);
  }
  void TearDown() override {
    for (pid_t child : children_) {
      int status = 0;
      waitpid(child, &status, 0);
    }
    ReceiverDeviceTest::TearDown();
  }
  fs::path Starts() const { return device_.Root() / "receiver_starts"; }
  fs::path File(const std::string& name, int n) const { return device_.Root() / (name + std::to_string(n)); }
  fs::path Go() const { return device_.Root() / "go"; }

  // A requester process that asks for /weather (a URL of its own) once the go file exists.
  void StartRequester(int n) {
    const std::string program = qor::test::BuildOutput("receiver_requester").string();
    const std::string url = server_.Url("/weather?requester=" + std::to_string(n)), ready = File("ready", n).string(), answer = File("answer", n).string(),
                      go = Go().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                            const_cast<char*>(ready.c_str()), const_cast<char*>(go.c_str()),
                            const_cast<char*>(answer.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    children_.push_back(pid);
  }
  bool Answered(int n) {
    return WaitUntil([&] { return !Lines(File("answer", n)).empty(); }, 30s) &&
           Lines(File("answer", n)) == std::vector<std::string>{"0 sunny, 21 C"};
  }

  std::vector<pid_t> children_;
};

TEST_F(ReceiverStart, AMissingReceiverAskedForByTwoAtOnceStartsOnceAndAnswersBoth) {
  ASSERT_EQ(FindWindowW(kReceiverClass, nullptr), nullptr);
  StartRequester(1);
  StartRequester(2);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(File("ready", 1)) && fs::exists(File("ready", 2)); }));
  std::ofstream(Go()) << "go\n";
  EXPECT_TRUE(Answered(1)) << (Lines(File("answer", 1)).empty() ? "" : Lines(File("answer", 1))[0]);
  EXPECT_TRUE(Answered(2)) << (Lines(File("answer", 2)).empty() ? "" : Lines(File("answer", 2))[0]);
  EXPECT_EQ(Lines(Starts()).size(), 1u) << "one receiver for both";
  EXPECT_EQ(server_.Seen().size(), 2u) << "each request fetched";
}

TEST_F(ReceiverStart, NoRequesterStartsTheReceiverWhileAnotherHoldsTheMutex) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kReceiverMutex);
  ASSERT_NE(mutex, nullptr);
  ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  StartRequester(1);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(File("ready", 1)); }));
  std::ofstream(Go()) << "go\n";
  Sleep(1500);
  EXPECT_FALSE(fs::exists(Starts())) << "the requester waits for the mutex before it looks or starts";
  EXPECT_TRUE(Lines(File("answer", 1)).empty());
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  EXPECT_TRUE(Answered(1));
  EXPECT_EQ(Lines(Starts()).size(), 1u);
}

}  // namespace
