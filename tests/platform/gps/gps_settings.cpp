/*
 * Test helpers for GPS settings and GPS daemons. The setters write REG_SZ or REG_DWORD values
 * under the \System\Platform\GPS key. GpsdFeeder runs the machine's gpsd on a TCP port and gives
 * it a pseudo-terminal, and a thread writes a recorded NMEA track into the terminal in a loop.
 * WaitReady polls until that port accepts. FakeGpsd listens on loopback, and each client gets its
 * own thread that sends a VERSION line and then repeats the latest Send line every 100 ms. Both
 * classes stop their threads through stop_ before they release processes, descriptors and files.
 */
#include "gps_settings.h"

#include "wait_until.h"

#include <win/device.h>
#include <win/device_sockets.h>
#include <win/registry.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace qor::test {

namespace {

// Creates the key when it is absent. Each setter opens and closes its own handle, so no handle
// stays open between calls.
HKEY GpsKey() {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\Platform\\GPS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

// Binding to port 0 lets the system choose an unused port, which getsockname reads back. The
// socket is closed again so gpsd can take the port, and the result is 0 if bind or getsockname
// fails.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// Makes a single connection attempt, which succeeds once something listens on the port.
bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

void SetGpsSetting(LPCWSTR name, const std::u16string& text) {
  HKEY key = GpsKey();
  // The byte count includes the terminator at two bytes per char16_t, so "58" is written as 6
  // bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

void SetGpsSetting(LPCWSTR name, DWORD value) {
  HKEY key = GpsKey();
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

void DeleteGpsSetting(LPCWSTR name) {
  HKEY key = GpsKey();
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

bool GpsdFeeder::Available() { return ::access("/usr/sbin/gpsd", X_OK) == 0; }

GpsdFeeder::GpsdFeeder(const std::filesystem::path& track, int intervalMs) {
  termios raw{};
  cfmakeraw(&raw);
  // Raw mode keeps the terminal from echoing or rewriting the NMEA bytes. On failure the
  // constructor returns before it starts the daemon or the feeder thread.
  if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) return;
  port_ = FreePort();
  // Beside the device's own sockets, where a socket path always fits.
  socket_ = qor::device::SocketPath(qor::device::Root(), "gpsd-test-" + std::to_string(::getpid()) + ".sock");
  qor::device::MakeSocketFolder(qor::device::Root(), socket_);
  const std::string device = ::ttyname(slave_);
  const std::string port = std::to_string(port_);
  // gpsd runs in the foreground (-N) and polls the device without waiting for a client (-n). It
  // does not write to the device (-b), serves on the chosen port (-S) and takes its control socket
  // at -F.
  std::vector<std::string> args{"/usr/sbin/gpsd", "-N", "-n", "-b", "-S", port, "-F", socket_.string(), device};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay alive until posix_spawn has run.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The daemon is the machine's, not a program of the device the test runs: without the device's
  // root in its environment, staging or stopping that device does not end it.
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::strncmp(*variable, "QOR_DEVICE_ROOT=", 16) != 0) environment.push_back(*variable);
  environment.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment.data()) == 0) daemon_ = pid;
  std::vector<std::string> lines;
  std::ifstream in(track);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '$') lines.push_back(line + "\r\n");
  // The thread works on its own copy of lines and wraps the index to replay the track until stop_.
  // An empty track or a failed write ends it.
  feeder_ = std::thread([this, lines, intervalMs] {
    for (size_t i = 0; !stop_ && !lines.empty(); i = (i + 1) % lines.size()) {
      if (::write(master_, lines[i].data(), lines[i].size()) < 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
  });
}

GpsdFeeder::~GpsdFeeder() {
  // The feeder is joined first so it no longer writes to master_ once that is closed. waitpid
  // reaps the daemon after SIGTERM.
  stop_ = true;
  if (feeder_.joinable()) feeder_.join();
  if (daemon_ > 0) {
    ::kill(daemon_, SIGTERM);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  std::error_code error;
  // The error_code overload turns a missing socket file into no error.
  std::filesystem::remove(socket_, error);
}

bool GpsdFeeder::WaitReady(int ms) {
  // Ready means gpsd was spawned and its TCP port accepts, checked every 50 ms.
  return WaitUntil([this] { return daemon_ > 0 && Accepts(port_); }, std::chrono::milliseconds(ms), std::chrono::milliseconds(50));
}

// Port 0 lets the system choose, and the later getsockname reads back the real port. A port given
// again rebinds the same address after a restart.
FakeGpsd::FakeGpsd(int port) {
  // Not handed down to the programs a test starts afterwards: a listener they inherited would keep
  // the port taken, and accept connections nobody serves, after this daemon stopped.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof(address);
  // The connections of an earlier daemon on that port may still wait out their close.
  const int reuse = 1;
  if (listener_ >= 0) ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  // Any failure leaves listener_ at -1 with no acceptor thread.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] {
    std::vector<std::thread> clients;
    while (!stop_) {
      pollfd wait{listener_, POLLIN, 0};
      // The 50 ms poll timeout lets the loop notice stop_ instead of blocking in accept.
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) clients.emplace_back([this, client] { Serve(client); });
    }
    // Client threads are joined only when the acceptor stops. Each one ends on stop_ or on a
    // failed send.
    for (std::thread& client : clients) client.join();
  });
}

FakeGpsd::~FakeGpsd() {
  stop_ = true;
  // The acceptor, and with it every client, is joined before the listener closes, so no thread
  // polls a closed descriptor.
  if (acceptor_.joinable()) acceptor_.join();
  if (listener_ >= 0) ::close(listener_);
}

void FakeGpsd::Send(const std::string& line) {
  // A new line replaces the old one without queuing, and the lock guards it against the client
  // threads reading it.
  std::lock_guard<std::mutex> guard(lock_);
  line_ = line;
}

std::string FakeGpsd::Tpv(const std::string& latitude, const std::string& longitude, const std::string& altitude) {
  // The values are inserted unquoted as JSON numbers, so text such as "1e300" reaches the client
  // verbatim. Mode 3 marks a 3D fix.
  return R"({"class":"TPV","device":"/dev/ttyFAKE","mode":3,"time":"2026-12-13T12:35:00.000Z","lat":)" + latitude +
         R"(,"lon":)" + longitude + R"(,"altHAE":)" + altitude + "}";
}

void FakeGpsd::Serve(int client) {
  const std::string version =
      R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})" "\r\n";
  // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. A short or failed
  // send ends this client.
  bool ok = ::send(client, version.data(), version.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(version.size());
  while (ok && !stop_) {
    char discard[512];
    // Drains whatever the client sent, such as its watch request, without blocking, and ignores
    // it.
    while (::recv(client, discard, sizeof(discard), MSG_DONTWAIT) > 0) {
    }
    std::string line;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // The copy is made under the lock so that send runs without holding it.
      line = line_;
    }
    if (!line.empty()) {
      line += "\r\n";
      ok = ::send(client, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }
    // The current line is resent every 100 ms, so the client sees a steady stream of reports.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::close(client);
}

}  // namespace qor::test
