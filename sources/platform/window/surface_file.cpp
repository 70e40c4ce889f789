// Surface files of top-level windows: the owner's writer and the screen's read-only view.
#include <win/screen_link.h>
#include <win/surface_file.h>

#include "device_state.h"
#include "run_entries.h"
#include "shared_counters.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>

namespace qor::surface_file {
namespace {

constexpr uint32_t kMagic = 0x31465351;  // "QSF1"
constexpr uint32_t kFormat565 = 565;
constexpr int kRingSize = 8;
constexpr int kMaxSide = 16384;

struct DamageNote {
  uint64_t sequence;
  int32_t left, top, right, bottom;
};

struct Header {
  uint32_t magic;
  uint32_t headerBytes;
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  uint32_t format;
  uint32_t replaced;
  uint32_t reserved;
  uint64_t sequence;
  DamageNote ring[kRingSize];
};
static_assert(sizeof(Header) == 232);

// What "run/surfaces/<hwnd>" holds: where the owner keeps the surface, a memory file sealed
// against shrinking and growing. A reader opens it through the owner's descriptor.
constexpr uint32_t kNoteMagic = 0x314E5351;  // "QSN1"
struct Note {
  uint32_t magic;
  int32_t pid;
  int32_t fd;
  uint32_t reserved;
  uint64_t inode;
  uint64_t bytes;
};
static_assert(sizeof(Note) == 32);

template <class T>
std::atomic_ref<T> Shared(T& field) {
  return std::atomic_ref<T>(field);
}

// Writes white (0xFF) into the file from `from` to `to`. Written so rather than through the
// mapping, the pages are never cleared: the kernel zeroes each page of a memory file that a
// mapping touches first, only for it to be written white at once, where a page a write fills
// wholly is taken as it is written.
bool WriteWhite(int fd, size_t from, size_t to) {
  static const std::array<BYTE, 16384>* const white = [] {
    auto* page = new std::array<BYTE, 16384>;
    page->fill(0xFF);
    return page;
  }();
  std::array<iovec, 64> parts;
  while (from < to) {
    size_t count = 0;
    for (size_t left = to - from; count < parts.size() && left > 0; ++count) {
      const size_t part = std::min(left, white->size());
      parts[count] = iovec{const_cast<BYTE*>(white->data()), part};
      left -= part;
    }
    const ssize_t written = pwritev(fd, parts.data(), static_cast<int>(count), static_cast<off_t>(from));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    from += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::unique_ptr<SurfaceWriter> SurfaceWriter::Create(uint32_t hwnd, int width, int height) {
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  int stride = ((width * 16 + 31) / 32) * 4;
  size_t bytes = sizeof(Header) + static_cast<size_t>(stride) * static_cast<size_t>(height);
  // A memory file nobody can shrink: neither this process nor the screen can ever fault on a page
  // that went missing, whoever gets hold of the file.
  int fd = memfd_create("qor-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* map = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(bytes)) == 0 &&
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0 && fstat(fd, &st) == 0 &&
      WriteWhite(fd, sizeof(Header), bytes))  // white until drawn on
    // Mapped in whole at once: the first paint writes every page.
    map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto* header = static_cast<Header*>(map);
  header->magic = kMagic;
  header->headerBytes = sizeof(Header);
  header->width = static_cast<uint32_t>(width);
  header->height = static_cast<uint32_t>(height);
  header->stride = static_cast<uint32_t>(stride);
  header->format = kFormat565;
  header->sequence = 1;
  header->ring[1] = DamageNote{1, 0, 0, width, height};
  BYTE* pixels = static_cast<BYTE*>(map) + sizeof(Header);
  // Made whole before it is named: a reader never meets half a header.
  const Note note{kNoteMagic, static_cast<int32_t>(getpid()), fd, 0, static_cast<uint64_t>(st.st_ino), bytes};
  qor::window::MakeSurfaceFolder();
  if (!qor::window::ReplaceRunFile(qor::window::SurfacePath(hwnd), &note, sizeof note)) {
    munmap(map, bytes);
    close(fd);
    return nullptr;
  }
  std::unique_ptr<SurfaceWriter> writer(new SurfaceWriter);
  writer->fd_ = fd;
  writer->map_ = map;
  writer->mapBytes_ = bytes;
  writer->pixels_ = pixels;
  writer->width_ = width;
  writer->height_ = height;
  writer->stride_ = stride;
  qor::window::BumpScreenSequence();
  return writer;
}

SurfaceWriter::~SurfaceWriter() {
  if (map_) munmap(map_, mapBytes_);
  if (fd_ >= 0) close(fd_);
}

void SurfaceWriter::Damage(const RECT& rect) {
  RECT r{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, width_),
         std::min<LONG>(rect.bottom, height_)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  auto* header = static_cast<Header*>(map_);
  {
    std::lock_guard<std::mutex> guard(lock_);
    uint64_t next = Shared(header->sequence).load(std::memory_order_relaxed) + 1;
    DamageNote& note = header->ring[next % kRingSize];
    // The note is torn while its sequence reads 0; readers then take the whole surface.
    Shared(note.sequence).store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    Shared(note.left).store(r.left, std::memory_order_relaxed);
    Shared(note.top).store(r.top, std::memory_order_relaxed);
    Shared(note.right).store(r.right, std::memory_order_relaxed);
    Shared(note.bottom).store(r.bottom, std::memory_order_relaxed);
    Shared(note.sequence).store(next, std::memory_order_release);
    Shared(header->sequence).store(next, std::memory_order_release);
  }
  qor::window::BumpScreenSequence();
}

void SurfaceWriter::MarkReplaced() {
  Shared(static_cast<Header*>(map_)->replaced).store(1, std::memory_order_release);
  qor::window::BumpScreenSequence();
}

}  // namespace qor::surface_file

namespace qor::screen_link {

using qor::surface_file::DamageNote;
using qor::surface_file::Header;
using qor::surface_file::kRingSize;
using qor::surface_file::Shared;

namespace {

// The owner's memory file named by the window's note, read-only; -1 unless it is one whose size
// nobody can change.
int OpenSurfaceMemory(uint32_t hwnd, size_t* bytes) {
  std::string text;
  if (!qor::window::ReadRunFile(qor::window::SurfacePath(hwnd).c_str(), sizeof(qor::surface_file::Note), &text) ||
      text.size() != sizeof(qor::surface_file::Note))
    return -1;
  qor::surface_file::Note note;
  std::memcpy(&note, text.data(), sizeof note);
  if (note.magic != qor::surface_file::kNoteMagic || note.pid <= 0 || note.fd < 0) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/fd/%d", static_cast<int>(note.pid), static_cast<int>(note.fd));
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  // The descriptor may be another file by now (the owner made a newer surface, or ended and its
  // number went to someone else): only the very file the note names, sealed, will do.
  if (!qor::window::IsFixedSizeMemory(fd) || fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_ino) != note.inode ||
      static_cast<uint64_t>(st.st_size) != note.bytes || st.st_size < static_cast<off_t>(sizeof(Header))) {
    close(fd);
    return -1;
  }
  *bytes = static_cast<size_t>(st.st_size);
  return fd;
}

}  // namespace

bool SurfaceView::Named(uint32_t hwnd) {
  struct stat st {};
  return lstat(qor::window::SurfacePath(hwnd).c_str(), &st) == 0;
}

std::unique_ptr<SurfaceView> SurfaceView::Open(uint32_t hwnd) {
  size_t bytes = 0;
  const int fd = OpenSurfaceMemory(hwnd, &bytes);
  if (fd < 0) return nullptr;
  void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return nullptr;
  // The sizes are read once and checked against the mapping; the view uses only these copies.
  Header header;
  std::memcpy(&header, map, sizeof header);
  uint64_t rows = static_cast<uint64_t>(header.stride) * header.height;
  bool valid = header.magic == qor::surface_file::kMagic && header.headerBytes == sizeof(Header) &&
               header.format == qor::surface_file::kFormat565 && header.width >= 1 &&
               header.width <= qor::surface_file::kMaxSide && header.height >= 1 &&
               header.height <= qor::surface_file::kMaxSide && header.stride >= header.width * 2 &&
               header.stride % 4 == 0 && sizeof(Header) + rows <= bytes;
  if (!valid) {
    munmap(map, bytes);
    return nullptr;
  }
  std::unique_ptr<SurfaceView> view(new SurfaceView);
  view->map_ = map;
  view->mapBytes_ = bytes;
  view->pixels_ = static_cast<const unsigned char*>(map) + sizeof(Header);
  view->width_ = static_cast<int>(header.width);
  view->height_ = static_cast<int>(header.height);
  view->stride_ = static_cast<int>(header.stride);
  return view;
}

SurfaceView::~SurfaceView() {
  if (map_) munmap(const_cast<void*>(map_), mapBytes_);
}

const uint16_t* SurfaceView::Row(int y) const {
  if (y < 0 || y >= height_) return nullptr;
  return reinterpret_cast<const uint16_t*>(pixels_ + static_cast<size_t>(y) * static_cast<size_t>(stride_));
}

uint64_t SurfaceView::Sequence() const {
  auto* header = static_cast<Header*>(const_cast<void*>(map_));
  return Shared(header->sequence).load(std::memory_order_acquire);
}

bool SurfaceView::Replaced() const {
  auto* header = static_cast<Header*>(const_cast<void*>(map_));
  return Shared(header->replaced).load(std::memory_order_acquire) != 0;
}

RECT SurfaceView::TakeDamage() {
  const RECT whole{0, 0, width_, height_};
  auto* header = static_cast<Header*>(const_cast<void*>(map_));
  uint64_t now = Shared(header->sequence).load(std::memory_order_acquire);
  if (now == seen_) return RECT{0, 0, 0, 0};
  uint64_t from = seen_;
  seen_ = now;
  if (from == 0 || now < from || now - from >= static_cast<uint64_t>(kRingSize)) return whole;
  RECT damage{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (uint64_t n = from + 1; n <= now; ++n) {
    DamageNote& note = header->ring[n % kRingSize];
    if (Shared(note.sequence).load(std::memory_order_acquire) != n) return whole;
    RECT r{Shared(note.left).load(std::memory_order_relaxed), Shared(note.top).load(std::memory_order_relaxed),
           Shared(note.right).load(std::memory_order_relaxed), Shared(note.bottom).load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (Shared(note.sequence).load(std::memory_order_relaxed) != n) return whole;  // rewritten meanwhile
    damage.left = std::min(damage.left, r.left);
    damage.top = std::min(damage.top, r.top);
    damage.right = std::max(damage.right, r.right);
    damage.bottom = std::max(damage.bottom, r.bottom);
  }
  // A note says what its owner likes; only the surface is real.
  damage.left = std::clamp<LONG>(damage.left, 0, width_);
  damage.top = std::clamp<LONG>(damage.top, 0, height_);
  damage.right = std::clamp<LONG>(damage.right, damage.left, width_);
  damage.bottom = std::clamp<LONG>(damage.bottom, damage.top, height_);
  return damage;
}

}  // namespace qor::screen_link
