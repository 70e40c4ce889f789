#include <win/winsock.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <algorithm>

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

}  // namespace
