// Both ends of the screen program's control socket with a stand-in for the commands: replies
// and pictures arrive whole, a client that sends too much or goes away harms no one, and the
// key names stand for the device's virtual keys.
#include <gtest/gtest.h>

#include "control_client.h"
#include "control_server.h"
#include "key_names.h"
#include "temp_device.h"
#include "wait_until.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace qor::screen {
namespace {

class ControlSocket : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Start(ControlSocketPath(), [](const std::string& line) {
      if (line == "picture") {
        ControlReply reply;
        for (int i = 0; i < 300000; ++i) reply.png.push_back(static_cast<uint8_t>(i * 7));
        return reply;
      }
      if (line.rfind("echo ", 0) == 0) return ControlReply{true, line.substr(5), {}};
      return ControlReply{false, "unknown command " + line, {}};
    }, &error)) << error;
  }
  ControlServer server_;
};

TEST_F(ControlSocket, RepliesArriveWholeAndInOrder) {
  ControlClient client;
  std::string text;
  ASSERT_TRUE(client.Connect(ControlSocketPath(), 1000, &text)) << text;
  EXPECT_TRUE(client.Call("echo one two", &text));
  EXPECT_EQ(text, "one two");
  std::vector<uint8_t> picture;
  ASSERT_TRUE(client.Call("picture", &text, &picture));
  ASSERT_EQ(picture.size(), 300000u);
  EXPECT_EQ(picture[299999], static_cast<uint8_t>(299999 * 7));
  EXPECT_FALSE(client.Call("nonsense", &text));
  EXPECT_EQ(text, "unknown command nonsense");
  EXPECT_TRUE(client.Call("echo after", &text));
  EXPECT_EQ(text, "after");
}

TEST_F(ControlSocket, TheSocketIsTheOwnersOnlyAndGoesWithTheServer) {
  struct stat info {};
  ASSERT_EQ(stat(ControlSocketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);
  server_.Stop();
  EXPECT_FALSE(std::filesystem::exists(ControlSocketPath()));
  ControlClient client;
  std::string error;
  EXPECT_FALSE(client.Connect(ControlSocketPath(), 0, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ControlSocket, AnOverlongLineEndsOnlyThatClient) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, ControlSocketPath().c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Lines are 4096 bytes at most, whether or not their end comes in the same read.
  struct Case {
    const char* what;
    std::string sent;
    std::string reply;
  };
  const Case cases[] = {
      {"no end in sight", std::string(3 * 4096, 'x'), "error line too long\n"},
      {"one byte too long, with its end", "echo " + std::string(4092, 'x') + "\necho after\n", "error line too long\n"},
      {"as long as allowed", "echo " + std::string(4091, 'x') + "\n", "ok " + std::string(4091, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << c.what;
    send(client, c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
    if (c.reply.rfind("ok", 0) == 0) shutdown(client, SHUT_WR);
    std::string reply;
    char chunk[256];
    for (ssize_t n; (n = recv(client, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<size_t>(n));
    EXPECT_EQ(reply, c.reply) << c.what;
    close(client);
  }
  close(fd);

  // A client that leaves in the middle of a line, and one that stays connected, idle.
  ControlClient idle;
  std::string text;
  ASSERT_TRUE(idle.Connect(ControlSocketPath(), 1000, &text));
  {
    const int half = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(half, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    send(half, "echo ha", 7, MSG_NOSIGNAL);
    close(half);
  }
  ControlClient next;
  ASSERT_TRUE(next.Connect(ControlSocketPath(), 1000, &text));
  EXPECT_TRUE(next.Call("echo still here", &text));
  EXPECT_EQ(text, "still here");
}

// A server with small limits, so that the tests see them: two clients at once, 300 ms of silence,
// 300 ms for a reply left unread.
class LimitedControlSocket : public qor::test::DeviceTest {
 protected:
  virtual ControlLimits Limits() const { return ControlLimits{2, 300, 300, 100}; }
  void SetUp() override {
    server_ = std::make_unique<ControlServer>(Limits());
    std::string error;
    ASSERT_TRUE(server_->Start(ControlSocketPath(), [](const std::string& line) {
      if (line == "picture") return ControlReply{true, {}, std::vector<uint8_t>(4u << 20, 0x5A)};
      return ControlReply{true, line, {}};
    }, &error)) << error;
  }
  static int Connect() {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, ControlSocketPath().c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // What the server says before it closes the connection (empty when it says nothing); "open"
  // when it neither says nor closes within `ms`.
  static std::string Ending(int fd, int ms = 5000) {
    std::string said;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      pollfd in{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) return "open";
      char chunk[4096];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return said;
      said.append(chunk, static_cast<size_t>(n));
    }
  }
  static std::string Ask(int fd, const std::string& line) {
    const std::string sent = line + "\n";
    send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
    std::string reply;
    char c;
    while (recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
    return reply;
  }
  std::unique_ptr<ControlServer> server_;
};

// The same cap with the usual minute of silence: a place can then only come free by a client
// leaving, never by a quiet client timing out while a loaded machine runs the test slowly.
class CappedControlSocket : public LimitedControlSocket {
 protected:
  ControlLimits Limits() const override { return ControlLimits{2, 60000, 10000, 100}; }
};

TEST_F(CappedControlSocket, ClientsPastTheCapAreTurnedAwayAndFinishedOnesMakeRoomAtOnce) {
  const int first = Connect(), second = Connect();
  ASSERT_EQ(Ask(first, "echo"), "ok echo");
  ASSERT_EQ(Ask(second, "echo"), "ok echo");
  const int third = Connect();
  ASSERT_GE(third, 0);
  EXPECT_EQ(Ending(third), "error busy\n");
  close(third);
  // One leaves: the next is served once the server has seen it go, long before the other's
  // minute of silence is up (those asking before that are turned away).
  close(first);
  std::string reply;
  EXPECT_TRUE(qor::test::WaitUntil([&] {
    const int next = Connect();
    reply = Ask(next, "again");
    close(next);
    return reply == "ok again";
  }, std::chrono::seconds(20)))
      << "last told: " << reply;
  close(second);
}

TEST_F(LimitedControlSocket, SilentClientsAndUnreadRepliesAreLetGo) {
  const int silent = Connect();
  ASSERT_GE(silent, 0);
  EXPECT_EQ(Ending(silent), "") << "a client that never spoke is closed";
  close(silent);
  // A client that asks for pictures and reads none of them.
  const int greedy = Connect();
  for (int i = 0; i < 4; ++i) send(greedy, "picture\n", 8, MSG_NOSIGNAL | MSG_DONTWAIT);
  // The server gives up writing and closes its end, though its reply still waits unread.
  pollfd end{greedy, POLLRDHUP, 0};
  ASSERT_GT(poll(&end, 1, 5000), 0) << "held open with its replies unread";
  EXPECT_TRUE(end.revents & (POLLRDHUP | POLLHUP));
  close(greedy);
  const int next = Connect();
  EXPECT_EQ(Ask(next, "still"), "ok still");
  close(next);
}

// With the process out of descriptors, each waiting connection is told so and let go, one at a
// time, and the server does not spin on accepting meanwhile; once descriptors are back it serves.
TEST_F(LimitedControlSocket, RunningOutOfDescriptorsNeitherSpinsNorStrandsClients) {
  std::vector<int> clients;
  for (int i = 0; i < 6; ++i) clients.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> filler;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, ControlSocketPath().c_str());
  timespec cpuBefore{}, cpuAfter{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuBefore);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> told;
  for (int fd : clients) {
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    told.push_back(Ending(fd));
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAfter);
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpuMs = (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
  for (int fd : filler) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  for (const std::string& t : told) EXPECT_EQ(t, "error busy\n");
  EXPECT_LT(cpuMs, wallMs / 4) << "the acceptor spun while descriptors were out (" << cpuMs << " ms of CPU in "
                               << wallMs << " ms)";
  for (int fd : clients) close(fd);
  const int next = Connect();
  EXPECT_EQ(Ask(next, "served"), "ok served");
  close(next);
}

TEST(KeyNames, StandForTheDevicesVirtualKeys) {
  const std::pair<const char*, unsigned> cases[] = {
      {"left", 0x25},     {"UP", 0x26},      {"right", 0x27}, {"down", 0x28},     {"action", 0x0D},
      {"softkey1", 0x70}, {"softkey2", 0x71}, {"f2", 0x71},   {"back", 0x1B},     {"backspace", 0x08},
      {"a", 'A'},         {"Z", 'Z'},        {"7", '7'},      {"0x74", 0x74},     {"112", 112},
      {"pageup", 0x21},   {"PageDown", 0x22},
      {"", 0},            {"nokey", 0},      {"0x100", 0},    {"-3", 0},          {"12x", 0},
  };
  for (const auto& [name, vk] : cases) EXPECT_EQ(VirtualKeyByName(name), vk) << name;
}

}  // namespace
}  // namespace qor::screen
