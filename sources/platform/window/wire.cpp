#include "wire.h"

#include "thread_queue.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qor::window {

WriteEnd WriteFrame(int fd, const Frame& frame, const void* payload, size_t payloadBytes, uint64_t deadline,
                    int handOver) {
  iovec parts[2] = {{const_cast<Frame*>(&frame), sizeof frame}, {const_cast<void*>(payload), payloadBytes}};
  int count = payloadBytes ? 2 : 1;
  iovec* iov = parts;
  bool started = false;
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
      // The peer is not reading: wait for room, but never beyond the caller's limit.
      int timeout = -1;
      if (deadline) {
        const uint64_t now = NowMs();
        if (now >= deadline) return started ? WriteEnd::Broken : WriteEnd::TimedOut;
        timeout = static_cast<int>(std::min<uint64_t>(deadline - now, 1u << 30));
      }
      pollfd wait{fd, POLLOUT, 0};
      if (poll(&wait, 1, timeout) < 0 && errno != EINTR) return WriteEnd::Broken;
      continue;
    }
    if (n <= 0) return WriteEnd::Broken;
    started = true;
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
