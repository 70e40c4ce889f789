/*
 * Tests CByteStorage, an in-memory CStream that grows as it is written, together with the CStream
 * helpers WriteZeros and CopyFrom. FailingStream records the size of each write it accepts and
 * refuses all writes after a given count, which shows how the helpers split their writes and where
 * they stop.
 */
#include "streams/byte_storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A first write allocates 128; needing 301 bytes doubles 128 to 256 and then to 512, the first
// size that fits, while Reserve sets an exact size.
TEST(ByteStorage, CapacityDoublesFrom128) {
  CByteStorage s;
  BYTE byte = 7;
  ASSERT_TRUE(s.Write(&byte, 1));
  EXPECT_EQ(s.GetCapacity(), 128u);
  std::vector<BYTE> more(300, 1);
  ASSERT_TRUE(s.Write(more.data(), 300));
  EXPECT_EQ(s.GetCapacity(), 512u);
  EXPECT_EQ(s.GetSize(), 301u);
  EXPECT_EQ(s.GetPosition(), 301u);
  ASSERT_TRUE(s.Reserve(1000));
  EXPECT_EQ(s.GetCapacity(), 1000u);
  ASSERT_TRUE(s.Reserve(10));
  EXPECT_EQ(s.GetCapacity(), 1000u) << "reserving less never shrinks";
}

TEST(ByteStorage, ReadsWithinTheContentOnly) {
  CByteStorage s;
  EXPECT_TRUE(s.Read(nullptr, 0)) << "0 bytes from an empty stream";
  BYTE none = 0;
  EXPECT_FALSE(s.Read(&none, 1));
  ASSERT_TRUE(s.Write("hello world", 11));
  // A seek beyond the content succeeds but stops at the size, 11.
  EXPECT_TRUE(s.Seek(100));
  EXPECT_EQ(s.GetPosition(), 11u) << "seeking stops at the size";
  ASSERT_TRUE(s.Seek(6));
  char out[8] = {};
  // 6 + 6 passes the size 11, so the read fails as a whole and the position stays at 6.
  EXPECT_FALSE(s.Read(out, 6)) << "past the end";
  EXPECT_EQ(out[0], 0) << "nothing copied";
  EXPECT_EQ(s.GetPosition(), 6u);
  ASSERT_TRUE(s.Read(out, 5));
  EXPECT_STREQ(out, "world");
  ASSERT_TRUE(s.Seek(0));
  ASSERT_TRUE(s.Read(nullptr, 6)) << "a null destination skips";
  EXPECT_EQ(s.GetPosition(), 6u);
}

TEST(ByteStorage, WritesOverwriteInPlaceAndNeverShrink) {
  CByteStorage s;
  ASSERT_TRUE(s.Write("abcdef", 6));
  ASSERT_TRUE(s.Seek(2));
  ASSERT_TRUE(s.Write("XY", 2));
  EXPECT_EQ(s.GetSize(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 6), "abXYef");
  // A null source fails when bytes are asked for; a zero count succeeds whatever the source.
  EXPECT_FALSE(s.Write(nullptr, 3));
  EXPECT_TRUE(s.Write("z", 0));
  ASSERT_TRUE(s.Reset());
  EXPECT_EQ(s.GetBuffer(), nullptr);
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.GetCapacity(), 0u);
}

TEST(ByteStorage, EmptyingKeepsABufferUpToTheGivenSizeOnly) {
  // After 300 bytes the capacity is 512; Empty keeps that buffer only when keep is at least 512,
  // so 511 frees it.
  for (DWORD keep : {0u, 511u, 512u}) {
    CByteStorage s;
    std::vector<BYTE> bytes(300, 1);
    ASSERT_TRUE(s.Write(bytes.data(), 300));
    ASSERT_TRUE(s.Empty(keep));
    EXPECT_EQ(s.GetSize(), 0u) << keep;
    EXPECT_EQ(s.GetPosition(), 0u) << keep;
    EXPECT_EQ(s.GetCapacity(), keep >= 512 ? 512u : 0u) << keep;
    ASSERT_TRUE(s.Write("next", 4));
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 4), "next");
  }
}

TEST(ByteStorage, AppendingItsOwnContentSurvivesTheBufferMoving) {
  CByteStorage s;
  std::vector<BYTE> data(128);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i);
  ASSERT_TRUE(s.Write(data.data(), 128));
  // The source is the storage's own buffer, which growing reallocates; four rounds double 128
  // bytes to 2048.
  for (int round = 0; round < 4; ++round) ASSERT_TRUE(s.Write(s.GetBuffer(), s.GetSize()));
  ASSERT_EQ(s.GetSize(), 128u * 16);
  for (DWORD i = 0; i < s.GetSize(); ++i) ASSERT_EQ(s.GetBuffer()[i], static_cast<BYTE>(i % 128)) << i;
}

TEST(ByteStorage, AWriteThatWouldPass4GiBFails) {
  CByteStorage s;
  ASSERT_TRUE(s.Write("x", 1));
  // 1 + 0xFFFFFFFF would wrap a 32-bit size, so the write fails and the size stays 1.
  EXPECT_FALSE(s.Write("x", 0xFFFFFFFFu));
  EXPECT_EQ(s.GetSize(), 1u);
}

// Fails every write after the first `allowed`.
class FailingStream : public CStream {
 public:
  explicit FailingStream(int allowed) : allowed_(allowed) {}
  BOOL Read(void*, DWORD) override { return FALSE; }
  BOOL Write(const void*, DWORD count) override {
    // The count goes down on every call, so the call after the allowed number and every later one
    // fail.
    if (allowed_-- <= 0) return FALSE;
    sizes.push_back(count);
    return TRUE;
  }
  std::vector<DWORD> sizes;

 private:
  int allowed_;
};

TEST(Stream, WriteZerosGoesIn1024ByteChunksAndStopsAtTheFirstFailure) {
  CByteStorage s;
  EXPECT_TRUE(s.WriteZeros(0));
  ASSERT_TRUE(s.Write("a", 1));
  ASSERT_TRUE(s.WriteZeros(2500));
  EXPECT_EQ(s.GetSize(), 2501u);
  for (DWORD i = 1; i < 2501; ++i) ASSERT_EQ(s.GetBuffer()[i], 0);

  FailingStream failing(2);
  // 5000 zeros would take five writes of at most 1024 bytes; the third write fails, so only two
  // are recorded.
  EXPECT_FALSE(failing.WriteZeros(5000));
  EXPECT_EQ(failing.sizes, (std::vector<DWORD>{1024, 1024}));
}

TEST(Stream, CopyFromLeavesTheSourcePositionAndChecksTheRangeFirst) {
  CByteStorage source;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(source.Write(text.data(), 3000));
  ASSERT_TRUE(source.Seek(17));

  CByteStorage target;
  // CopyFrom seeks in the source itself and afterwards puts its position back to 17.
  ASSERT_TRUE(target.CopyFrom(&source, 100, 2500));
  EXPECT_EQ(source.GetPosition(), 17u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(target.GetBuffer()), target.GetSize()), text.substr(100, 2500));

  CByteStorage untouched;
  // 2000 + 1001 passes the source's 3000 bytes, and this is found before anything is written.
  EXPECT_FALSE(untouched.CopyFrom(&source, 2000, 1001));
  EXPECT_EQ(untouched.GetSize(), 0u) << "nothing written before the range check";
  EXPECT_FALSE(untouched.CopyFrom(nullptr, 0, 1));
  EXPECT_TRUE(untouched.CopyFrom(nullptr, 0, 0));
  EXPECT_FALSE(untouched.CopyFrom(&source, 0xFFFFFFFFu, 2)) << "offset + count must not wrap";

  FailingStream failing(1);
  // The source position is put back even when writing to the target fails.
  EXPECT_FALSE(failing.CopyFrom(&source, 0, 3000));
  EXPECT_EQ(source.GetPosition(), 17u);
}

}  // namespace
