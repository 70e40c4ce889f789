// Where the device's sockets live, and who may speak on them. Sockets are always files, in a
// folder that only this user can enter: "<root>/run/sockets", or, when a socket path there
// would be too long for a socket address, a short folder of this user's named after the root.
// A peer's credentials are checked as well, so no other account reaches a device process.
#include "wire.h"

#include "device_state.h"

#include <win/device.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qor::window {
namespace {

// A folder of this user's that nobody else may enter, made when missing. False when it exists
// but belongs to someone else or is not a real folder.
bool PrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string Hex(uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 15];
  return out;
}

// The same for every process of the device, whatever library built it.
uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// "<base>/qor-<uid>/<hash of the device root>", where <base> is the user's runtime folder when
// there is one, else /tmp.
std::string ShortFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && runtime[0] == '/' && std::strlen(runtime) < 40 ? runtime : "/tmp";
  std::string user = base + "/qor-" + std::to_string(geteuid());
  if (!PrivateFolder(user)) return {};
  std::string folder = user + "/" + Hex(Fnv1a64(qor::device::Root().string()));
  return PrivateFolder(folder) ? folder : std::string();
}

}  // namespace

socklen_t SocketAddress(pid_t pid, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string name = "/" + std::to_string(pid);
  std::string folder = RunPath("sockets").string();
  if (folder.size() + name.size() >= sizeof address.sun_path) folder = ShortFolder();
  if (folder.empty() || folder.size() + name.size() >= sizeof address.sun_path || !PrivateFolder(folder)) return 0;
  const std::string path = folder + name;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
}

bool PeerIsOwnUser(int fd, pid_t expectedPid) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  if (peer.uid != geteuid()) return false;
  return expectedPid == 0 || peer.pid == expectedPid;
}

}  // namespace qor::window
