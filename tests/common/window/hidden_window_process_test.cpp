// A hidden window talking to a hidden window of another process.
#include "temp_device.h"
#include "test_paths.h"
#include "window/hidden_window.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// The environment is passed to posix_spawn so the child runs with the test's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The fixture starts hidden_window_child with its stdout on a pipe and reads its "ready" line to
// get the service window handle. The destructor kills the child, so a failed assertion does not
// leave it running.
class HiddenWindowProcess : public qor::test::DeviceTest {
 protected:
  ~HiddenWindowProcess() override { KillChild(); }

  HWND StartChild(const std::string& className) {
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = qor::test::BuildOutput("hidden_window_child").string();
    std::vector<char*> argv{program.data(), const_cast<char*>(className.c_str()), nullptr};
    int rc = posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that fscanf sees end of file, and does not block, if the
    // child exits without printing.
    close(fds[1]);
    if (rc != 0) {
      child_ = -1;
      close(fds[0]);
      return nullptr;
    }
    FILE* out = fdopen(fds[0], "r");
    unsigned hwnd = 0;
    int got = std::fscanf(out, "ready %u", &hwnd);
    fclose(out);
    // When the "ready" line is missing or malformed, no handle is returned.
    return got == 1 ? reinterpret_cast<HWND>(static_cast<ULONG_PTR>(hwnd)) : nullptr;
  }

  // A child_ of -1 means no child. SIGKILL followed by waitpid reaps the process, and resetting
  // child_ makes a second call, such as the one from the destructor, do nothing.
  void KillChild() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }

  pid_t child_ = -1;
};

// This is 32-bit FNV-1a, the same hash the child returns, so its answer can be checked here.
uint32_t Fnv1a(const unsigned char* bytes, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// Stores the bytes of each copy-data message the client receives, which is the child's reversed
// echo.
LRESULT KeepReply(HWND, const COPYDATASTRUCT* data, void* context) {
  auto* kept = static_cast<std::vector<unsigned char>*>(context);
  auto* p = static_cast<const unsigned char*>(data->lpData);
  kept->assign(p, p + data->cbData);
  return 1;
}

TEST_F(HiddenWindowProcess, CopyDataAcrossProcessesWithReplyToTheSender) {
  HWND service = StartChild("HiddenServiceWindow");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(FindWindowW(u"HiddenServiceWindow", nullptr), service);

  std::vector<unsigned char> reply;
  CHiddenWindow client;
  client.SetCopyDataCallback(KeepReply, &reply);
  ASSERT_TRUE(client.Create());

  // Sizes of 16 bytes and 64 KiB are used. The i ^ (i >> 8) fill keeps the large buffer from
  // repeating every 256 bytes, so a wrong order shows up.
  for (size_t size : {size_t{16}, size_t{65536}}) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i ^ (i >> 8));
    LRESULT answer = client.SendCopyData(service, 1, bytes.data(), static_cast<DWORD>(size));
    EXPECT_EQ(static_cast<uint32_t>(answer), Fnv1a(bytes.data(), size)) << size;
    std::reverse(bytes.begin(), bytes.end());
    // The child sends its echo before it returns the hash, so the reply is already stored when
    // SendCopyData returns.
    EXPECT_EQ(reply, bytes) << "sent back to the client's window while it waited";
  }

  // Once the child is dead, a send to its window must return 0 within 500 ms instead of hanging.
  KillChild();
  auto start = Clock::now();
  EXPECT_EQ(client.SendCopyData(service, 0, "x", 1), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
