#include <win/winsock.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// would otherwise list every interface each time. A thread of its own sleeps on a socket
// subscribed to those changes and counts the news it brings; a check compares that count with
// the one its listing was made at, so a check with no news makes no system call and takes no
// lock. News reach the count as soon as the watching thread runs after the kernel queued them: a
// check in those microseconds answers as the interfaces were just before the change, and the
// next one lists them again. Where the socket or the thread cannot be had, or the socket fails,
// every check lists the interfaces.
class InterfaceWatch {
 public:
  InterfaceWatch() {
    // A child of fork has neither the watching thread nor a socket of its own (it shares its
    // parent's), and may be in a network of its own: it watches afresh at its next check.
    pthread_atfork([] { TheWatch().lock_.lock(); }, [] { TheWatch().lock_.unlock(); },
                   [] { TheWatch().ForgetAfterFork(); });
  }

  static InterfaceWatch& TheWatch() {
    static InterfaceWatch* watch = new InterfaceWatch;  // kept to the end: other threads may check late
    return *watch;
  }

  std::vector<uint32_t> Addresses() {
    std::lock_guard<std::mutex> guard(lock_);
    ListUnlessCurrent();
    return addresses_;
  }

  bool AnyOutsideLoopback() {
    const uint64_t answer = answer_.load(std::memory_order_acquire);
    if (answer != kNoAnswer && (answer >> 1) == news_.load(std::memory_order_acquire)) return (answer & 1) != 0;
    std::lock_guard<std::mutex> guard(lock_);
    ListUnlessCurrent();
    return AnyOutside(addresses_);
  }

 private:
  static constexpr uint64_t kNoAnswer = ~uint64_t{0};

  static bool AnyOutside(const std::vector<uint32_t>& addresses) {
    return std::any_of(addresses.begin(), addresses.end(), [](uint32_t a) { return !IsLoopbackAddress(a); });
  }

  // Called with the lock held.
  void ListUnlessCurrent() {
    if (!started_) {
      started_ = true;
      StartWatching();  // before the first listing, so no change falls between
    }
    const bool watching = watching_.load(std::memory_order_acquire);
    const uint64_t news = news_.load(std::memory_order_acquire);  // before the listing, likewise
    if (watching && listed_ && news == listedAt_) return;
    addresses_ = InterfaceAddresses();
    listed_ = true;
    listedAt_ = news;
    const bool outside = AnyOutside(addresses_);
    // Only a listing the watch keeps current answers without the lock.
    answer_.store(watching ? (news << 1) | (outside ? 1 : 0) : kNoAnswer, std::memory_order_release);
  }

  void StartWatching() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return;
    }
    // The thread takes no signal: the program's handlers and waits stay on its own threads.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
    const bool made = pthread_create(&thread, nullptr, &InterfaceWatch::Watch, argument) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!made) {
      ::close(fd);
      return;
    }
    pthread_detach(thread);
    socket_ = fd;
    watching_.store(true, std::memory_order_release);
  }

  // The watching thread: each receive, or news lost because the socket's buffer ran over, moves
  // the count. A socket that fails leaves every check to list the interfaces from then on.
  static void* Watch(void* argument) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    InterfaceWatch& watch = TheWatch();
    char buffer[8192];
    for (;;) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got > 0 || (got < 0 && errno == ENOBUFS)) {
        watch.news_.fetch_add(1, std::memory_order_acq_rel);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      watch.watching_.store(false, std::memory_order_release);
      watch.news_.fetch_add(1, std::memory_order_acq_rel);
      return nullptr;
    }
  }

  // In the child of a fork, alone there: the socket is the parent's watching thread's.
  void ForgetAfterFork() {
    lock_.unlock();
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    started_ = false;
    listed_ = false;
    watching_.store(false, std::memory_order_release);
    answer_.store(kNoAnswer, std::memory_order_release);
  }

  std::mutex lock_;
  bool started_ = false;
  bool listed_ = false;
  uint64_t listedAt_ = 0;
  int socket_ = -1;
  std::vector<uint32_t> addresses_;
  std::atomic<bool> watching_{false};
  std::atomic<uint64_t> news_{0};
  // The count of news the last kept listing was made at, shifted left by one, with whether any
  // address lies outside the loopback network; kNoAnswer while none is kept.
  std::atomic<uint64_t> answer_{kNoAnswer};
};

std::vector<uint32_t> WatchedInterfaceAddresses() { return InterfaceWatch::TheWatch().Addresses(); }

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

bool OwnHostOnNetwork() { return InterfaceWatch::TheWatch().AnyOutsideLoopback(); }

}  // namespace qor::net
