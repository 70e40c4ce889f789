#include <win/winsock.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace qor::net {
namespace {

std::string OwnHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::vector<uint32_t> InterfaceAddresses() {
  std::vector<uint32_t> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    const uint32_t value = ntohl(address->sin_addr.s_addr);
    if (std::find(addresses.begin(), addresses.end(), value) == addresses.end()) addresses.push_back(value);
  }
  freeifaddrs(list);
  return addresses;
}

// The interfaces' addresses, listed again only when the kernel says that an address or a link
// changed. A program that checks its network presence every second (the weather service does)
// would otherwise list every interface each time; a socket subscribed to those changes stays
// open instead, and a check with no news costs one receive that does not wait. Where the socket
// cannot be had, every check lists the interfaces as before.
class InterfaceWatch {
 public:
  std::vector<uint32_t> Addresses() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!opened_) {
      opened_ = true;
      socket_ = OpenChangeSocket();  // before the first listing, so no change falls between
    }
    if (socket_ < 0 || !listed_ || ChangesArrived()) {
      addresses_ = InterfaceAddresses();
      listed_ = true;
    }
    return addresses_;
  }

 private:
  static int OpenChangeSocket() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  // Empties the socket; true when anything came, or when news were lost (the socket's buffer
  // ran over) or the socket failed, which all mean "list again".
  bool ChangesArrived() {
    bool changed = false;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        changed = true;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return changed;
      if (got < 0 && errno == ENOBUFS) {
        changed = true;
        continue;
      }
      // Closed or broken: from now on every check lists the interfaces.
      ::close(socket_);
      socket_ = -1;
      return true;
    }
  }

  std::mutex lock_;
  bool opened_ = false;
  bool listed_ = false;
  int socket_ = -1;
  std::vector<uint32_t> addresses_;
};

std::vector<uint32_t> WatchedInterfaceAddresses() {
  static InterfaceWatch* watch = new InterfaceWatch;  // kept to the end: other threads may check late
  return watch->Addresses();
}

std::vector<uint32_t> ResolverAddresses(const char* hostName) {
  std::vector<uint32_t> addresses;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName, nullptr, &hints, &found) != 0) return addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
    const uint32_t value = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    if (std::find(addresses.begin(), addresses.end(), value) == addresses.end()) addresses.push_back(value);
  }
  freeaddrinfo(found);
  return addresses;
}

}  // namespace

std::vector<uint32_t> ResolveHostAddresses(const char* hostName) {
  if (hostName == nullptr || *hostName == '\0' || strcasecmp(hostName, OwnHostName().c_str()) == 0)
    return WatchedInterfaceAddresses();
  return ResolverAddresses(hostName);
}

// The own name always stands for the interfaces' addresses: asking the kernel for the name first
// would cost a program that checks its network every second two system calls per check.
std::vector<uint32_t> OwnHostAddresses() { return WatchedInterfaceAddresses(); }

}  // namespace qor::net
