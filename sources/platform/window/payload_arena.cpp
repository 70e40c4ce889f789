#include "payload_arena.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::window {
namespace {

constexpr size_t kSmallestFile = 256u << 10;
constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW;

size_t FileSizeFor(size_t bytes) {
  size_t size = kSmallestFile;
  while (size < bytes) size *= 2;
  return size;
}

}  // namespace

ArenaFile::~ArenaFile() {
  munmap(map, size);
  close(fd);
}

unsigned char* OutgoingArena::Room(size_t bytes) {
  if (bytes > kArenaLargestFile) return nullptr;
  if (file_ && file_->size >= bytes) return file_->map;
  file_.reset();
  handed_ = false;
  const size_t size = FileSizeFor(bytes);
  int fd = memfd_create("qor-payload", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  // Sealed before the peer sees it: its size is fixed for good, so the peer can map it safely.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0 || fcntl(fd, F_ADD_SEALS, kFixedSize | F_SEAL_SEAL) != 0) {
    close(fd);
    return nullptr;
  }
  // Populated at once: one call instead of a page fault for every page of the first payload.
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  file_ = std::make_shared<ArenaFile>(fd, static_cast<unsigned char*>(map), size);
  return file_->map;
}

IncomingArena::~IncomingArena() { Drop(); }

void IncomingArena::Drop() {
  if (map_) munmap(const_cast<unsigned char*>(map_), size_);
  map_ = nullptr;
  size_ = 0;
}

bool IncomingArena::Adopt(int fd) {
  Drop();
  struct stat about {};
  const int seals = fcntl(fd, F_GET_SEALS);
  const bool fitting = seals >= 0 && (seals & kFixedSize) == kFixedSize && fstat(fd, &about) == 0 &&
                       S_ISREG(about.st_mode) && about.st_size > 0 &&
                       static_cast<unsigned long long>(about.st_size) <= kArenaLargestFile;
  void* map = MAP_FAILED;
  // Not populated: only the pages a frame names are ever touched, so a peer that hands over a file
  // it never wrote costs this process nothing until it asks for as many bytes as it could send.
  if (fitting) map = mmap(nullptr, static_cast<size_t>(about.st_size), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  map_ = static_cast<const unsigned char*>(map);
  size_ = static_cast<size_t>(about.st_size);
  return true;
}

std::span<const unsigned char> IncomingArena::Bytes(size_t bytes) const {
  if (!map_ || bytes > size_) return {};
  return {map_, bytes};
}

}  // namespace qor::window
