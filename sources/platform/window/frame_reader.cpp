#include "frame_reader.h"

#include "thread_queue.h"
#include "transport.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace qor::window {
namespace {
constexpr size_t kPayloadStep = 64u << 10;
}  // namespace

FrameReader::~FrameReader() {
  if (waitingDescriptor_ >= 0) close(waitingDescriptor_);
  if (postPipe_ >= 0) close(postPipe_);
}

bool FrameReader::TakeDescriptor(int fd) {
  if (waitingDescriptor_ >= 0) {
    close(fd);
    return false;
  }
  waitingDescriptor_ = fd;
  return true;
}

bool FrameReader::Feed(const unsigned char* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (!haveHeader_) {
      const size_t take = std::min(sizeof(Frame) - headerHave_, size - at);
      std::memcpy(reinterpret_cast<unsigned char*>(&header_) + headerHave_, data + at, take);
      headerHave_ += take;
      at += take;
      if (headerHave_ == sizeof(Frame) && !HeaderDone()) return false;
    } else {
      // These bytes have arrived, so they may be kept whole.
      const size_t take = std::min(PayloadMissing(), size - at);
      if (!MakeRoom(payloadHave_ + take)) return false;
      std::memcpy(payload_.data() + payloadHave_, data + at, take);
      at += take;
      CommitPayload(take);
    }
  }
  return true;
}

std::span<unsigned char> FrameReader::PayloadRoom(size_t wanted, size_t waiting) {
  const size_t size = std::min({wanted, PayloadMissing(), std::max({kPayloadStep, payloadHave_, waiting})});
  if (!MakeRoom(payloadHave_ + size)) return {};
  return {payload_.data() + payloadHave_, size};
}

bool FrameReader::MakeRoom(size_t size) {
  if (payload_.size() >= size) return true;
  if (size <= payload_.capacity()) {
    payload_.resize(size);
    return true;
  }
  // Grown by hand: the bytes that arrived move in one copy, not one by one; never beyond what
  // the frame announced.
  const size_t capacity = std::max(size, std::min<size_t>(2 * payload_.capacity(), header_.payloadBytes));
  if (!MayHold(capacity)) return false;
  PayloadBytes grown;
  grown.reserve(capacity);
  grown.resize(size);
  if (payloadHave_) std::memcpy(grown.data(), payload_.data(), payloadHave_);
  payload_.swap(grown);
  return true;
}

void FrameReader::CommitPayload(size_t size) {
  payloadHave_ += std::min(size, payload_.size() - payloadHave_);
  if (haveHeader_ && PayloadMissing() == 0) Complete();
}

bool FrameReader::HeaderDone() {
  const Frame& f = header_;
  if (f.magic != kFrameMagic) return false;
  if (f.kind == kArena) {
    headerHave_ = 0;
    if (f.payloadBytes || waitingDescriptor_ < 0) return false;
    const int fd = waitingDescriptor_;
    waitingDescriptor_ = -1;
    spoke_ = true;
    return arena_.Adopt(fd);
  }
  if (f.kind == kPostPipe) {
    // One pipe at a time, taken by the listener before the next bytes are fed.
    headerHave_ = 0;
    if (f.payloadBytes || waitingDescriptor_ < 0 || postPipe_ >= 0) return false;
    postPipe_ = waitingDescriptor_;
    waitingDescriptor_ = -1;
    spoke_ = true;
    return true;
  }
  if (f.kind == kSendFromArena) {
    if (f.message != WM_COPYDATA || f.payloadBytes == 0) return false;
    haveHeader_ = true;
    return TakeFromArena();
  }
  if (f.kind != kSend && f.kind != kPost && f.kind != kThreadPost && f.kind != kInput) return false;
  // Only a sent WM_COPYDATA carries bytes, and never more than any program here sends.
  if (f.payloadBytes > kMaxPayload) return false;
  if (f.payloadBytes && !(f.kind == kSend && f.message == WM_COPYDATA)) return false;
  haveHeader_ = true;
  payload_.clear();
  payloadHave_ = 0;
  // Room for what a usual message holds at once; a larger one grows as its bytes come.
  const size_t first = std::min<size_t>(f.payloadBytes, kPayloadStep);
  if (!MayHold(first)) return false;
  payload_.reserve(first);
  if (f.payloadBytes == 0) Complete();
  return true;
}

bool FrameReader::TakeFromArena() {
  // Copied before the message is handed on, so the sender may write its next payload into the
  // file as soon as it has this one's answer.
  const std::span<const unsigned char> bytes = arena_.Bytes(header_.payloadBytes);
  if (bytes.empty()) return false;
  header_.kind = kSend;
  payload_.clear();
  payloadHave_ = 0;
  if (!MakeRoom(bytes.size())) return false;
  std::memcpy(payload_.data(), bytes.data(), bytes.size());
  CommitPayload(bytes.size());
  return true;
}

void FrameReader::Complete() {
  spoke_ = true;
  payload_.resize(payloadHave_);  // the room not filled goes; the bytes stay where they are
  onFrame_(header_, payload_);
  headerHave_ = 0;
  haveHeader_ = false;
  payload_ = {};
  payloadHave_ = 0;
  MayHold(0);
}

bool AcceptableFromPeer(const Frame& frame) {
  // Pen and key input, whose parameters are numbers, is all that travels as input.
  if (frame.kind == kInput) return IsInputMessage(frame.message);
  if (frame.message == WM_COPYDATA) return frame.kind == kSend;
  return !CarriesPointer(frame.message, static_cast<LPARAM>(frame.lParam));
}

}  // namespace qor::window
