#include "wire.h"

#include "thread_queue.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace qor::window {
namespace {

// Bytes written to the socket that its peer has not read yet, or -1 when the system does not say.
int Unread(int fd) {
  int bytes = 0;
  return ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

}  // namespace

WriteEnd WriteFrame(int fd, const Frame& frame, const void* payload, size_t payloadBytes, uint64_t deadline,
                    uint64_t quietMs, int handOver) {
  iovec parts[2] = {{const_cast<Frame*>(&frame), sizeof frame}, {const_cast<void*>(payload), payloadBytes}};
  int count = payloadBytes ? 2 : 1;
  iovec* iov = parts;
  bool started = false;
  // Once the frame is under way (and only with a deadline): when the peer was last seen taking
  // bytes, and how many it had left unread then. Room in the socket comes back only once the
  // peer has read most of what waits, so reading is watched in what it leaves unread.
  uint64_t lastProgress = 0;
  int unreadAtLook = INT_MAX;
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))] = {};
  while (count) {
    msghdr header{};
    header.msg_iov = iov;
    header.msg_iovlen = static_cast<size_t>(count);
    if (handOver >= 0 && !started) {
      header.msg_control = control;
      header.msg_controllen = sizeof control;
      cmsghdr* rights = CMSG_FIRSTHDR(&header);
      rights->cmsg_level = SOL_SOCKET;
      rights->cmsg_type = SCM_RIGHTS;
      rights->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(rights), &handOver, sizeof(int));
    }
    ssize_t n = sendmsg(fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room: wait for it, but never beyond the caller's limit, nor, once the frame is under
      // way, beyond a quiet time after the peer last took bytes.
      int timeout = -1;
      if (deadline) {
        const uint64_t now = NowMs();
        if (started) {
          const int unread = Unread(fd);
          if (unread >= 0 && unread < unreadAtLook) lastProgress = now;
          unreadAtLook = unread >= 0 ? unread : INT_MAX;
        }
        const uint64_t until = started ? std::max(deadline, lastProgress + quietMs) : deadline;
        if (now >= until) return started ? WriteEnd::Broken : WriteEnd::TimedOut;
        timeout = static_cast<int>(std::min<uint64_t>(until - now, 1u << 30));
      }
      pollfd wait{fd, POLLOUT, 0};
      if (poll(&wait, 1, timeout) < 0 && errno != EINTR) return WriteEnd::Broken;
      continue;
    }
    if (n <= 0) return WriteEnd::Broken;
    started = true;
    if (deadline) {
      lastProgress = NowMs();
      unreadAtLook = INT_MAX;
    }
    auto left = static_cast<size_t>(n);
    while (count && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return WriteEnd::Written;
}

bool WriteFrameNow(int fd, const Frame& frame) {
  for (;;) {
    ssize_t n = send(fd, &frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof frame);
  }
}

}  // namespace qor::window
