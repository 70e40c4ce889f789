#include <win/winsock.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Every IPv4 address of an interface that is up: what the own name must stand for, whatever
// /etc/hosts says about it (Debian maps the host name to a loopback address).
std::vector<uint32_t> AddressesOfLiveInterfaces() {
  std::vector<uint32_t> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (auto* entry = list; entry; entry = entry->ifa_next)
    if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && (entry->ifa_flags & IFF_UP))
      found.push_back(ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr));
  freeifaddrs(list);
  return found;
}

TEST(HostAddresses, OwnNameGivesTheLiveInterfacesNotTheHostsFile) {
  const auto own = qor::net::OwnHostAddresses();
  const auto live = AddressesOfLiveInterfaces();
  for (uint32_t address : live)
    EXPECT_NE(std::find(own.begin(), own.end(), address), own.end()) << std::hex << address;

  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(qor::net::ResolveHostAddresses(name), own);
  EXPECT_EQ(qor::net::ResolveHostAddresses(""), own);
}

TEST(HostAddresses, OtherNamesGoThroughTheResolver) {
  const auto local = qor::net::ResolveHostAddresses("localhost");
  ASSERT_FALSE(local.empty());
  EXPECT_TRUE(qor::net::IsLoopbackAddress(local.front()));
  EXPECT_TRUE(qor::net::ResolveHostAddresses("no-such-host.invalid").empty());
}

// What the own name stands for follows the interfaces as they change, though a check with no
// change in between asks the kernel nothing. Run in a child of the test with a network of its
// own (only a loopback interface, down), so that its interfaces can change without touching the
// machine's; the child says by its exit code which step failed.
enum ChildStep : int {
  kAllPassed = 0,
  kNoNetworkOfItsOwn = 77,
  kStillTheParentsInterfaces = 1,
  kLoopbackUpNotSeen = 2,
  kAddressAddedNotOnNetwork = 3,
  kAddressAddedNotListed = 4,
  kInterfaceDownStillOnNetwork = 5,
  kCannotChangeTheInterfaces = 6,
};

bool SetInterfaceUp(const char* name, bool up) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
  bool done = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (done) {
    request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
    done = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  if (fd >= 0) close(fd);
  return done;
}

bool AddAddress(const char* label, uint32_t address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, label, IFNAMSIZ - 1);
  auto* in = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
  in->sin_family = AF_INET;
  in->sin_addr.s_addr = htonl(address);
  const bool done = fd >= 0 && ioctl(fd, SIOCSIFADDR, &request) == 0;
  if (fd >= 0) close(fd);
  return done;
}

// Looks again until `state` holds; false when it has not within 20 s (the change never seen).
bool Eventually(const std::function<bool()>& state) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (state()) return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 20) return false;
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

bool Holds(const std::vector<uint32_t>& addresses, uint32_t address) {
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

int ChangeTheInterfacesOfANetworkOfItsOwn() {
  if (unshare(CLONE_NEWNET) != 0) return kNoNetworkOfItsOwn;
  if (!qor::net::OwnHostAddresses().empty() || qor::net::OwnHostOnNetwork()) return kStillTheParentsInterfaces;

  constexpr uint32_t kLoopback = 0x7F000001, kOutside = 0x0A010203;  // 127.0.0.1, 10.1.2.3
  if (!SetInterfaceUp("lo", true)) return kCannotChangeTheInterfaces;
  if (!Eventually([&] { return Holds(qor::net::OwnHostAddresses(), kLoopback); })) return kLoopbackUpNotSeen;
  if (qor::net::OwnHostOnNetwork()) return kStillTheParentsInterfaces;

  if (!AddAddress("lo:1", kOutside)) return kCannotChangeTheInterfaces;
  if (!Eventually([] { return qor::net::OwnHostOnNetwork(); })) return kAddressAddedNotOnNetwork;
  if (!Holds(qor::net::OwnHostAddresses(), kOutside)) return kAddressAddedNotListed;

  if (!SetInterfaceUp("lo", false)) return kCannotChangeTheInterfaces;
  if (!Eventually([] { return !qor::net::OwnHostOnNetwork(); })) return kInterfaceDownStillOnNetwork;
  return kAllPassed;
}

TEST(HostAddresses, ChecksFollowTheInterfacesAsTheyChangeAndAChildOfForkWatchesItsOwn) {
  // The parent watches its own interfaces first: the child must not go on with the parent's.
  qor::net::OwnHostAddresses();
  qor::net::OwnHostOnNetwork();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(ChangeTheInterfacesOfANetworkOfItsOwn());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNetworkOfItsOwn) GTEST_SKIP() << "no network namespace of its own to be had here";
  EXPECT_EQ(WEXITSTATUS(status), kAllPassed) << "the step that failed (see ChildStep)";
}

TEST(HostAddresses, OnNetworkWhenAnAddressLiesOutsideTheLoopbackNetwork) {
  const auto own = qor::net::OwnHostAddresses();
  const bool outside = std::any_of(own.begin(), own.end(), [](uint32_t a) { return (a >> 24) != 127; });
  EXPECT_EQ(qor::net::OwnHostOnNetwork(), outside);
  EXPECT_EQ(qor::net::OwnHostOnNetwork(), outside);  // the answer kept, as the listing was
}

}  // namespace
