// Memory files as a sending process hands them to a receiver, for the transport's tests.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace qor::test {

// The seals a sound sender puts on its file: its size can no longer change.
inline constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW;

// A memory file `size` bytes long with `bytes` at its start, sealed with `seals`; -1 when the
// system gives none. The caller owns the descriptor.
inline int MemoryFile(const std::vector<unsigned char>& bytes, size_t size, int seals) {
  int fd = memfd_create("test-payload", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0 ||
      (!bytes.empty() && pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) ||
      (seals && fcntl(fd, F_ADD_SEALS, seals) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace qor::test
