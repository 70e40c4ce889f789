// The listener's frame reader fed as a socket delivers: frames cut anywhere arrive whole and in
// order, a large payload read straight into place costs memory only as its bytes come, a payload
// left in the connection's memory file arrives as a copy, and a header or a file that breaks the
// rules ends the connection.
#include "frame_reader.h"
#include "memory_file.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using qor::test::kFixedSize;
using qor::test::MemoryFile;
using qor::window::Frame;
using qor::window::FrameReader;

std::vector<unsigned char> Encode(const Frame& frame, const std::vector<unsigned char>& payload) {
  std::vector<unsigned char> bytes(sizeof frame);
  std::memcpy(bytes.data(), &frame, sizeof frame);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

Frame CopyData(uint64_t request, uint32_t payloadBytes) {
  Frame frame;
  frame.kind = qor::window::kSend;
  frame.request = request;
  frame.message = WM_COPYDATA;
  frame.payloadBytes = payloadBytes;
  return frame;
}

std::vector<unsigned char> Pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + i / 4096 + seed);
  return bytes;
}

struct Received {
  uint64_t request;
  std::vector<unsigned char> payload;
};

// How a stream is cut: `first` bytes a read for the first 200 reads, then `piece` bytes give or
// take a few, and whether payload goes straight into the reader's room (as the listener reads
// large ones), of which a read fills only `fill` parts in 3.
struct Cut {
  const char* name;
  size_t first;
  size_t piece;
  bool intoRoom;
  int fill;
};

TEST(FrameReader, FramesCutIntoManyPartialReadsArriveWholeAndInOrder) {
  const std::vector<unsigned char> large = Pattern(1u << 20, 1);
  const std::vector<unsigned char> small = Pattern(300, 2);
  std::vector<unsigned char> stream = Encode(CopyData(1, static_cast<uint32_t>(large.size())), large);
  for (const auto& next : {Encode(CopyData(2, 0), {}), Encode(CopyData(3, 300), small)})
    stream.insert(stream.end(), next.begin(), next.end());

  for (const Cut& cut : {Cut{"single bytes, then odd pieces", 1, 4093, false, 3},
                         Cut{"room filled whole", 7000, 7000, true, 3},
                         Cut{"room filled by a third", 65536, 65536, true, 1},
                         Cut{"single bytes, then large reads", 1, 4u << 20, true, 3}}) {
    std::vector<Received> received;
    FrameReader reader([&](Frame& frame, qor::window::PayloadBytes& payload) {
      received.push_back({frame.request, std::vector<unsigned char>(payload.begin(), payload.end())});
    });
    size_t at = 0;
    size_t reads = 0;
    while (at < stream.size()) {
      ++reads;
      const size_t piece = std::min(reads <= 200 ? cut.first : cut.piece + reads % 7, stream.size() - at);
      if (cut.intoRoom && reader.PayloadMissing() > 0) {
        const std::span<unsigned char> room = reader.PayloadRoom(piece);
        ASSERT_GT(room.size(), 0u) << cut.name;
        const size_t take = std::max<size_t>(1, room.size() * cut.fill / 3);
        std::memcpy(room.data(), stream.data() + at, take);
        reader.CommitPayload(take);
        at += take;
      } else {
        ASSERT_TRUE(reader.Feed(stream.data() + at, piece)) << cut.name;
        at += piece;
      }
    }
    ASSERT_EQ(received.size(), 3u) << cut.name;
    EXPECT_EQ(received[0].request, 1u);
    EXPECT_TRUE(received[0].payload == large) << cut.name << ": the 1 MiB payload differs";
    EXPECT_EQ(received[1].request, 2u);
    EXPECT_TRUE(received[1].payload.empty());
    EXPECT_EQ(received[2].request, 3u);
    EXPECT_TRUE(received[2].payload == small) << cut.name;
    EXPECT_EQ(reader.PayloadMissing(), 0u);
  }
}

TEST(FrameReader, RoomForAnAnnouncedPayloadGrowsOnlyWithWhatArrives) {
  // The largest message allowed is announced; the room given out stays in step with the bytes
  // really sent (those that came, or those the caller knows to be waiting), however much a read
  // asks for.
  for (size_t waiting : {size_t{0}, size_t{3} << 20}) {
    FrameReader reader([](Frame&, qor::window::PayloadBytes&) { FAIL() << "the frame is not whole yet"; });
    const std::vector<unsigned char> header = Encode(CopyData(9, 32u << 20), {});
    ASSERT_TRUE(reader.Feed(header.data(), header.size()));
    EXPECT_EQ(reader.PayloadMissing(), 32u << 20);
    size_t arrived = 0;
    bool first = true;
    while (arrived < (4u << 20)) {
      const std::span<unsigned char> room = reader.PayloadRoom(64u << 20, first ? waiting : 0);
      ASSERT_GT(room.size(), 0u);
      ASSERT_LE(room.size(), std::max({size_t{64} << 10, arrived, first ? waiting : 0}))
          << "after " << arrived << " bytes, " << waiting << " waiting";
      if (first && waiting) {
        EXPECT_EQ(room.size(), waiting) << "what waits is taken in one read";
      }
      std::memset(room.data(), 0x5A, room.size());
      reader.CommitPayload(room.size());
      arrived += room.size();
      first = false;
    }
    EXPECT_EQ(reader.PayloadMissing(), (32u << 20) - arrived);
  }
}

TEST(FrameReader, HeadersThatBreakTheRulesEndTheConnection) {
  struct Case {
    const char* name;
    Frame frame;
    bool accepted;
  };
  Frame badMagic = CopyData(1, 0);
  badMagic.magic = 0x314D5752;
  Frame badKind = CopyData(1, 0);
  badKind.kind = 9;
  Frame postWithBytes = CopyData(1, 16);
  postWithBytes.kind = qor::window::kPost;
  Frame otherMessageWithBytes = CopyData(1, 16);
  otherMessageWithBytes.message = WM_SETTEXT;
  const Case cases[] = {
      {"32 MiB, the ceiling", CopyData(1, 33554432), true},
      {"one byte past the ceiling", CopyData(1, 33554433), false},
      {"4 GiB less one", CopyData(1, 0xFFFFFFFFu), false},
      {"bad magic", badMagic, false},
      {"unknown kind", badKind, false},
      {"a post with bytes", postWithBytes, false},
      {"bytes on another message", otherMessageWithBytes, false},
  };
  for (const Case& c : cases) {
    int frames = 0;
    FrameReader reader([&](Frame&, qor::window::PayloadBytes&) { ++frames; });
    const std::vector<unsigned char> bytes = Encode(c.frame, {});
    EXPECT_EQ(reader.Feed(bytes.data(), bytes.size()), c.accepted) << c.name;
    EXPECT_EQ(frames, 0) << c.name;
    // A refused header leaves nothing to read into.
    if (!c.accepted) {
      EXPECT_EQ(reader.PayloadRoom(1u << 20).size(), 0u) << c.name;
    }
  }
}

Frame Announce() {
  Frame frame;
  frame.kind = 6;  // hands over the memory file; its descriptor travels with it
  return frame;
}

Frame CopyDataFromArena(uint64_t request, uint32_t payloadBytes) {
  Frame frame = CopyData(request, payloadBytes);
  frame.kind = 7;  // a sent WM_COPYDATA whose bytes wait at the start of the memory file
  return frame;
}

TEST(FrameReader, APayloadInTheMemoryFileArrivesAsACopyOfItsBytes) {
  std::vector<Received> received;
  std::vector<uint32_t> kinds;
  FrameReader reader([&](Frame& frame, qor::window::PayloadBytes& payload) {
    kinds.push_back(frame.kind);
    received.push_back({frame.request, std::vector<unsigned char>(payload.begin(), payload.end())});
  });
  const std::vector<unsigned char> first = Pattern(300000, 3);
  const int fd = MemoryFile(first, 1u << 20, kFixedSize);
  ASSERT_GE(fd, 0);
  const int writer = dup(fd);
  ASSERT_TRUE(reader.TakeDescriptor(fd));
  // The announcement, a send from the file, an ordinary send and a send from the file rewritten
  // in between (the sender writes it again once it has the answer), cut into odd pieces.
  std::vector<unsigned char> stream = Encode(Announce(), {});
  for (const auto& next : {Encode(CopyDataFromArena(1, 300000), {}), Encode(CopyData(2, 5), Pattern(5, 4))})
    stream.insert(stream.end(), next.begin(), next.end());
  for (size_t at = 0; at < stream.size(); at += 7) ASSERT_TRUE(reader.Feed(stream.data() + at, std::min<size_t>(7, stream.size() - at)));
  ASSERT_EQ(received.size(), 2u);
  const std::vector<unsigned char> second = Pattern(1u << 20, 5);
  ASSERT_EQ(pwrite(writer, second.data(), second.size(), 0), static_cast<ssize_t>(second.size()));
  const std::vector<unsigned char> last = Encode(CopyDataFromArena(3, 1u << 20), {});
  ASSERT_TRUE(reader.Feed(last.data(), last.size()));
  close(writer);

  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].request, 1u);
  EXPECT_TRUE(received[0].payload == first) << "the first 300000 bytes of the file";
  EXPECT_EQ(received[1].request, 2u);
  EXPECT_TRUE(received[1].payload == Pattern(5, 4));
  EXPECT_EQ(received[2].request, 3u);
  EXPECT_TRUE(received[2].payload == second) << "the file as it is when its frame arrives";
  EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 1, 1})) << "handed on as sends, like any other WM_COPYDATA";
}

TEST(FrameReader, AMemoryFileThatBreaksTheRulesEndsTheConnection) {
  // What a peer hands over and then says: every case ends the connection, none hands a frame on.
  struct Case {
    const char* name;
    int fd;  // -1: no descriptor with the stream
    std::vector<Frame> frames;
  };
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[1]);
  Frame otherMessage = CopyDataFromArena(1, 16);
  otherMessage.message = WM_SETTEXT;
  Frame announceWithBytes = Announce();
  announceWithBytes.payloadBytes = 16;
  const std::vector<unsigned char> some = Pattern(4096, 6);
  Case cases[] = {
      {"an announcement without a descriptor", -1, {Announce()}},
      {"a send from a file never handed over", -1, {CopyDataFromArena(1, 16)}},
      {"a file that may still shrink", MemoryFile(some, 65536, F_SEAL_GROW), {Announce()}},
      {"a file that may still grow", MemoryFile(some, 65536, F_SEAL_SHRINK), {Announce()}},
      {"a file larger than any kept", MemoryFile({}, (8u << 20) + 4096, kFixedSize), {Announce()}},
      {"an empty file", MemoryFile({}, 0, kFixedSize), {Announce()}},
      {"a pipe", pipeEnds[0], {Announce()}},
      {"an announcement with bytes", MemoryFile(some, 65536, kFixedSize), {announceWithBytes}},
      {"more bytes than the file holds", MemoryFile(some, 65536, kFixedSize), {Announce(), CopyDataFromArena(1, 65537)}},
      {"no bytes from the file", MemoryFile(some, 65536, kFixedSize), {Announce(), CopyDataFromArena(1, 0)}},
      {"another message from the file", MemoryFile(some, 65536, kFixedSize), {Announce(), otherMessage}},
  };
  for (Case& c : cases) {
    int frames = 0;
    FrameReader reader([&](Frame&, qor::window::PayloadBytes&) { ++frames; });
    if (c.fd >= 0) {
      ASSERT_TRUE(reader.TakeDescriptor(c.fd)) << c.name;
    }
    bool accepted = true;
    for (const Frame& frame : c.frames) {
      const std::vector<unsigned char> bytes = Encode(frame, {});
      accepted = accepted && reader.Feed(bytes.data(), bytes.size());
    }
    EXPECT_FALSE(accepted) << c.name;
    EXPECT_EQ(frames, 0) << c.name;
  }

  // A peer hands over one file with one announcement: a second descriptor before the first was
  // claimed is refused (and closed).
  FrameReader reader([](Frame&, qor::window::PayloadBytes&) {});
  EXPECT_TRUE(reader.TakeDescriptor(MemoryFile(some, 65536, kFixedSize)));
  const int second = MemoryFile(some, 65536, kFixedSize);
  EXPECT_FALSE(reader.TakeDescriptor(second));
  EXPECT_EQ(fcntl(second, F_GETFD), -1) << "the refused descriptor is closed";
}

}  // namespace

// The memory of a large payload is handed out again for the next payload of about its size, so a
// connection that carries one large answer after another writes to memory it has touched before.
TEST(PayloadBlocks, ALargeBlockGivenBackServesTheNextPayloadOfItsSizeClass) {
  void* first = qor::window::TakePayloadBlock((1u << 20) + 5);
  qor::window::GivePayloadBlock(first, (1u << 20) + 5);
  void* small = qor::window::TakePayloadBlock(100000);
  EXPECT_NE(small, first) << "a payload of another size class";
  void* next = qor::window::TakePayloadBlock(1500000);
  EXPECT_EQ(next, first);
  qor::window::GivePayloadBlock(small, 100000);
  qor::window::GivePayloadBlock(next, 1500000);
}
