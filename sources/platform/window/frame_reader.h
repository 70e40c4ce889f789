// Frames as they arrive on a connection from another process. Nothing here trusts the peer: a
// header is checked before anything is kept for its payload, and the payload grows only as
// its bytes come, so a header that announces a large message costs nothing until it is sent.
#pragma once

#include "payload_arena.h"
#include "transport_payload.h"
#include "wire.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace qor::window {

class FrameReader {
 public:
  // Called with each whole frame and its payload (which it may take).
  using Handler = std::function<void(Frame& frame, PayloadBytes& payload)>;
  // Asked before the reader holds `bytes` of memory for the frame under way (0 once it is
  // whole); false refuses, and the connection must then end.
  using HoldCheck = std::function<bool(size_t bytes)>;
  explicit FrameReader(Handler onFrame, HoldCheck mayHold = {})
      : onFrame_(std::move(onFrame)), mayHold_(std::move(mayHold)) {}
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // A descriptor that arrived with the stream's bytes, given before those bytes are fed; the
  // memory-file frame they hold claims it. False (and closed) when one is waiting already: a
  // peer sends one only with such a frame.
  bool TakeDescriptor(int fd);

  // Bytes read from the stream. False when they break the rules; the connection must then end
  // (frames completed before stay handed on).
  bool Feed(const unsigned char* data, size_t size);

  // Payload bytes the frame under way still lacks (0 between frames).
  size_t PayloadMissing() const { return haveHeader_ ? header_.payloadBytes - payloadHave_ : 0; }
  // Room for up to `wanted` payload bytes to be read straight into place: never more than the
  // frame lacks, nor more than has arrived of it so far or `waiting` (bytes the caller knows
  // are queued for it, say by the system) or 64 KiB, so what is held stays in proportion to
  // what the peer really sent. CommitPayload then says how many came. Empty when the room may
  // not be held: the connection must then end.
  std::span<unsigned char> PayloadRoom(size_t wanted, size_t waiting = 0);
  void CommitPayload(size_t size);

  // The header of the frame under way, or null between frames and while its header is partial.
  const Frame* Pending() const { return haveHeader_ ? &header_ : nullptr; }
  // Whether nothing of a frame is held: between frames, no descriptor waiting for its frame.
  bool Idle() const { return !haveHeader_ && headerHave_ == 0 && waitingDescriptor_ < 0; }
  // Whether a whole frame has come (a pipe handed over counts).
  bool Spoke() const { return spoke_; }
  // The read end of a post pipe the peer handed over, once (-1: none); the caller owns it.
  int TakePostPipe() {
    const int fd = postPipe_;
    postPipe_ = -1;
    return fd;
  }

 private:
  bool HeaderDone();
  // A sent WM_COPYDATA whose bytes wait in the memory file: they are copied out at once, and
  // the frame goes on as any sent WM_COPYDATA.
  bool TakeFromArena();
  // At least `size` bytes of payload room, the bytes that arrived kept; false when that much
  // may not be held.
  bool MakeRoom(size_t size);
  bool MayHold(size_t bytes) const { return !mayHold_ || mayHold_(bytes); }
  void Complete();

  Handler onFrame_;
  HoldCheck mayHold_;
  Frame header_{};
  size_t headerHave_ = 0;
  bool haveHeader_ = false;
  // The first payloadHave_ bytes have arrived; the rest is room given out and not filled yet.
  // Room is kept between reads and never cleared: it is written before it is handed on.
  PayloadBytes payload_;
  size_t payloadHave_ = 0;
  int waitingDescriptor_ = -1;
  int postPipe_ = -1;
  bool spoke_ = false;
  IncomingArena arena_;
};

// Whether a frame from another process may be handed to a window: WM_COPYDATA only when sent
// (its bytes travel with it and lParam is made here), anything else only when its parameters
// are plain numbers. A refused send is answered 0; a refused post is dropped.
bool AcceptableFromPeer(const Frame& frame);

}  // namespace qor::window
