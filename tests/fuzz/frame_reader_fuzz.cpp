// Fuzz entry for the frame reader of a device process's listener: the input is what a peer
// writes on the socket. The first byte picks how the stream is cut into reads (as recv would),
// and every few reads part of a payload goes straight into place, as the listener does with
// large ones. Every frame handed on must be whole and within the ceiling, and the rule on
// what another process may send must hold.
#include "frame_reader.h"

#include <win/window.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

using qor::window::Frame;
using qor::window::FrameReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned cut = data[0];
  ++data;
  --size;
  FrameReader reader([](Frame& frame, qor::window::PayloadBytes& payload) {
    if (payload.size() != frame.payloadBytes || frame.payloadBytes > qor::window::kMaxPayload) std::abort();
    if (!payload.empty() && !(frame.kind == qor::window::kSend && frame.message == WM_COPYDATA)) std::abort();
    // A sent WM_COPYDATA is the only frame with bytes, and the only one whose lParam is replaced.
    if (qor::window::AcceptableFromPeer(frame) && frame.message == WM_COPYDATA && frame.kind != qor::window::kSend)
      std::abort();
  });
  size_t at = 0;
  unsigned step = 0;
  while (at < size) {
    const size_t piece = std::min<size_t>(size - at, 1 + ((cut >> (step % 4)) & 0x3F) * ((step % 3) + 1));
    ++step;
    if (reader.PayloadMissing() && (step & 1)) {
      // Sometimes the bytes still to come in the input are said to be waiting, as the system
      // says of a socket.
      const size_t waiting = (step % 3 == 0) ? size - at : 0;
      const std::span<unsigned char> room = reader.PayloadRoom(piece, waiting);
      if (room.size() > piece || room.size() > reader.PayloadMissing()) std::abort();
      // A read may fill only part of the room it was given.
      const size_t take = room.size() - (step % 5 == 0 ? room.size() / 2 : 0);
      std::memcpy(room.data(), data + at, take);
      reader.CommitPayload(take);
      at += take;
      continue;
    }
    if (!reader.Feed(data + at, piece)) break;
    at += piece;
  }
  return 0;
}
