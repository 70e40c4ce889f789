// Both ends of the screen program's control socket with a stand-in for the commands: replies
// and pictures arrive whole, a client that sends too much or goes away harms no one, and the
// key names stand for the device's virtual keys.
#include <gtest/gtest.h>

#include "control_client.h"
#include "control_server.h"
#include "key_names.h"
#include "temp_device.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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
  const std::string flood(3 * kMostLineBytes, 'x');
  send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
  std::string reply;
  char chunk[256];
  for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) reply.append(chunk, static_cast<size_t>(n));
  EXPECT_EQ(reply, "error line too long\n");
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

TEST(KeyNames, StandForTheDevicesVirtualKeys) {
  const std::pair<const char*, unsigned> cases[] = {
      {"left", 0x25},     {"UP", 0x26},      {"right", 0x27}, {"down", 0x28},     {"action", 0x0D},
      {"softkey1", 0x70}, {"softkey2", 0x71}, {"f2", 0x71},   {"back", 0x1B},     {"backspace", 0x08},
      {"a", 'A'},         {"Z", 'Z'},        {"7", '7'},      {"0x74", 0x74},     {"112", 112},
      {"", 0},            {"nokey", 0},      {"0x100", 0},    {"-3", 0},          {"12x", 0},
  };
  for (const auto& [name, vk] : cases) EXPECT_EQ(VirtualKeyByName(name), vk) << name;
}

}  // namespace
}  // namespace qor::screen
