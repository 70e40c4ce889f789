// Large WM_COPYDATA bytes between two processes of a device travel through a memory file that
// the sending thread keeps for its connection, rather than through the socket: a socket copies
// them twice in the system and wakes both ends for every buffer's worth, where the file costs one
// copy in and one copy out. The receiver never works on the shared bytes themselves (the sender
// could change them under it): it copies them out first, and it maps only a file whose size
// can no longer change, so no sender can make it fault by cutting the file short.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace qor::window {

// Payloads from this size up take the file; smaller ones cost less in the socket.
inline constexpr size_t kArenaSmallestPayload = 64u << 10;
// The largest file a connection keeps (and a receiver maps); larger payloads take the socket.
inline constexpr size_t kArenaLargestFile = 8u << 20;

// A memory file a sending thread writes, mapped. It lives while the arena or a lender of its room
// (copy_data_room.cpp) holds it.
struct ArenaFile {
  ArenaFile(int descriptor, unsigned char* mapped, size_t bytes) : fd(descriptor), map(mapped), size(bytes) {}
  ~ArenaFile();
  ArenaFile(const ArenaFile&) = delete;
  ArenaFile& operator=(const ArenaFile&) = delete;
  const int fd;
  unsigned char* const map;
  const size_t size;
};

// The sending side: a file this thread writes, handed to the peer once.
class OutgoingArena {
 public:
  OutgoingArena() = default;
  OutgoingArena(const OutgoingArena&) = delete;
  OutgoingArena& operator=(const OutgoingArena&) = delete;

  // Room for `bytes` (at most kArenaLargestFile), in a new, larger file when the one kept is too
  // small. Null when no file could be had: the bytes then take the socket.
  unsigned char* Room(size_t bytes);
  // The file's descriptor, to be handed to the peer, or -1 when the peer has it already.
  int DescriptorToHand() const { return handed_ || !file_ ? -1 : file_->fd; }
  void Handed() { handed_ = true; }
  // Whether `bytes` at `payload` are the start of the file: a message built there leaves as it is.
  bool Holds(const void* payload, size_t bytes) const {
    return file_ && payload == file_->map && bytes <= file_->size;
  }
  // The file, to be lent out; while a lender holds it, only a message built in it may be
  // written there.
  const std::shared_ptr<ArenaFile>& File() const { return file_; }
  bool Lent() const { return file_ && file_.use_count() > 1; }

 private:
  std::shared_ptr<ArenaFile> file_;
  bool handed_ = false;
};

// The receiving side: the peer's file, mapped to be read only.
class IncomingArena {
 public:
  IncomingArena() = default;
  ~IncomingArena();
  IncomingArena(const IncomingArena&) = delete;
  IncomingArena& operator=(const IncomingArena&) = delete;

  // Takes a descriptor the peer sent (and closes it): false, with no file kept, unless it is a
  // memory file sealed against shrinking and growing, of at most kArenaLargestFile bytes.
  bool Adopt(int fd);
  // The first `bytes` of the file; empty when there is no file or it is smaller.
  std::span<const unsigned char> Bytes(size_t bytes) const;

 private:
  void Drop();
  const unsigned char* map_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qor::window
