// Where the device's sockets live (<win/device_sockets.h>), and who may speak on them. Sockets
// are always files, in a folder that only this user can enter. A peer's credentials are checked
// as well, so no other account reaches a device process.
#include "wire.h"

#include <win/device.h>
#include <win/device_sockets.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace qor::window {

socklen_t SocketAddress(pid_t pid, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::filesystem::path root = qor::device::Root();
  const std::string path = qor::device::ProcessSocketPath(root, pid).string();
  if (path.empty() || path.size() >= sizeof address.sun_path || !qor::device::MakeSocketFolder(root, path)) return 0;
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
