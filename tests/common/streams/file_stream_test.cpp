/*
 * Tests CFileStream, CFileMapping and LoadTextFile on files of a temporary device. Device paths
 * such as u"\\f.bin" name files under device_.Root(), so the fixture writes and reads those files
 * directly on the host to prepare the input and check what reached the disk. The cases cover
 * buffer sizing, opening rules, buffered writes and when they are flushed, seeking and switching
 * direction, reuse of one stream object, mapping a whole file and detecting changes to it, and
 * text decoding.
 */
#include "streams/file_mapping.h"
#include "streams/file_stream.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class FileStreamTest : public qor::test::DeviceTest {
 protected:
  std::string HostContent(const std::string& name) {
    std::ifstream in(device_.Root() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void PutHost(const std::string& name, const std::string& bytes) {
    std::ofstream(device_.Root() / name, std::ios::binary) << bytes;
  }
  static std::string Pattern(size_t size) {
    std::string s(size, 0);
    // The i/251 term keeps the bytes from repeating every 256, so data read from a wrong offset
    // shows up.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
  }
};

TEST_F(FileStreamTest, BufferSizesAreRoundedAsTheFileLayerExpects) {
  const struct {
    DWORD requested, effective;
  } cases[] = {{0, 65536}, {100, 256}, {256, 256}, {4096, 4096}, {4097, 4096}, {5000, 4096}, {9000, 8192}, {300, 300}};
  for (const auto& c : cases) EXPECT_EQ(CFileStream::EffectiveBufferSize(c.requested), c.effective) << c.requested;
  PutHost("f.bin", "x");
  CFileStream s;
  ASSERT_TRUE(s.Open(u"\\f.bin", QOR_STREAM_READ, 5000));
  EXPECT_EQ(s.GetBufferSize(), 4096u);
}

TEST_F(FileStreamTest, OpenRefusesUnknownModesEmptyPathsAndMissingFiles) {
  CFileStream s;
  PutHost("f.bin", "x");
  EXPECT_FALSE(s.Open(u"\\f.bin", 3, 0));
  EXPECT_FALSE(s.Open(u"", QOR_STREAM_READ, 0));
  EXPECT_FALSE(s.Open(nullptr, QOR_STREAM_READ, 0));
  EXPECT_FALSE(s.Open(u"\\missing.bin", QOR_STREAM_READ, 0));
  // Opening for reading and writing does not create a missing file.
  EXPECT_FALSE(s.Open(u"\\missing.bin", QOR_STREAM_READWRITE, 0));
  // After a failed open the stream holds no handle, and reading, writing, seeking and attaching
  // all fail.
  EXPECT_EQ(s.GetHandle(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(s.Read(nullptr, 1));
  EXPECT_FALSE(s.Write("x", 1));
  EXPECT_FALSE(s.Seek(0));
  EXPECT_FALSE(s.Attach(INVALID_HANDLE_VALUE, 0));
  // High bits above the low four are ignored.
  EXPECT_TRUE(s.Open(u"\\f.bin", 0x10 | QOR_STREAM_READ, 0));
}

TEST_F(FileStreamTest, WritesThroughSmallBuffersAndReadsBack) {
  const std::string data = Pattern(10000);
  {
    CFileStream out;
    ASSERT_TRUE(out.Open(u"\\data.bin", QOR_STREAM_WRITE, 256));
    // Writes of 333 bytes through a 256-byte buffer, so many of them cross a buffer boundary.
    for (size_t at = 0; at < data.size(); at += 333)
      ASSERT_TRUE(out.Write(data.data() + at, static_cast<DWORD>(std::min<size_t>(333, data.size() - at))));
    EXPECT_EQ(out.GetSize(), 10000u);
    EXPECT_EQ(out.GetPosition(), 10000u);
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(HostContent("data.bin"), data) << "flushed bytes are in the file";
  }
  CFileStream in;
  ASSERT_TRUE(in.Open(u"\\data.bin", QOR_STREAM_READ, 300));
  EXPECT_EQ(in.GetSize(), 10000u);
  std::string back(10000, 0);
  ASSERT_TRUE(in.Read(back.data(), 4000));
  ASSERT_TRUE(in.Read(nullptr, 1000)) << "skipping";
  ASSERT_TRUE(in.Read(back.data() + 5000, 5000));
  EXPECT_EQ(back.substr(0, 4000), data.substr(0, 4000));
  EXPECT_EQ(back.substr(5000), data.substr(5000));
  char extra = 0;
  EXPECT_FALSE(in.Read(&extra, 1)) << "end of file";
  ASSERT_TRUE(in.Seek(9990));
  std::string tail(20, 0);
  // 9990 + 20 passes the 10000-byte end, so the read fails.
  EXPECT_FALSE(in.Read(tail.data(), 20)) << "a read running past the end fails";
  // The seek succeeds but the position stops at the size, 10000.
  ASSERT_TRUE(in.Seek(20000));
  EXPECT_EQ(in.GetPosition(), 10000u);
}

TEST_F(FileStreamTest, DestructorFlushesPendingBytes) {
  {
    CFileStream out;
    ASSERT_TRUE(out.Open(u"\\pending.txt", QOR_STREAM_WRITE, 0));
    ASSERT_TRUE(out.Write("not yet on disk", 15));
    // The 15 bytes still sit in the buffer, so the host file is empty until the destructor
    // flushes.
    EXPECT_EQ(HostContent("pending.txt"), "");
  }
  EXPECT_EQ(HostContent("pending.txt"), "not yet on disk");
}

TEST_F(FileStreamTest, SeekFlushesAndRewritesInTheMiddle) {
  PutHost("rw.bin", "0123456789");
  CFileStream s;
  ASSERT_TRUE(s.Open(u"\\rw.bin", QOR_STREAM_READWRITE, 0));
  // The buffered write is flushed when seeking, so the read from 0 below already sees "abc".
  ASSERT_TRUE(s.Seek(3));
  ASSERT_TRUE(s.Write("abc", 3));
  ASSERT_TRUE(s.Seek(0));
  char all[11] = {};
  ASSERT_TRUE(s.Read(all, 10));
  EXPECT_STREQ(all, "012abc6789");
  ASSERT_TRUE(s.Seek(10));
  // A write at the end extends the file, and the size becomes 12.
  ASSERT_TRUE(s.Write("XY", 2));
  EXPECT_EQ(s.GetSize(), 12u);
  s.Close();
  EXPECT_EQ(HostContent("rw.bin"), "012abc6789XY");
}

// The caller is expected to seek between directions; without it the stream still reads and
// writes at its logical position.
TEST_F(FileStreamTest, SwitchingDirectionWithoutASeekKeepsThePosition) {
  PutHost("mix.bin", Pattern(1000));
  CFileStream s;
  ASSERT_TRUE(s.Open(u"\\mix.bin", QOR_STREAM_READWRITE, 256));
  char head[10];
  ASSERT_TRUE(s.Read(head, 10));
  ASSERT_TRUE(s.Write("WRITE", 5));
  char next[5];
  // Reads continue after the written bytes, from offset 15, not from where the buffered read had
  // stopped.
  ASSERT_TRUE(s.Read(next, 5));
  EXPECT_EQ(std::string(next, 5), Pattern(1000).substr(15, 5));
  ASSERT_TRUE(s.Flush());
  char after[5];
  ASSERT_TRUE(s.Read(after, 5)) << "a flush after reading doesn't lose the place";
  EXPECT_EQ(std::string(after, 5), Pattern(1000).substr(20, 5));
  s.Close();
  std::string expected = Pattern(1000);
  expected.replace(10, 5, "WRITE");
  EXPECT_EQ(HostContent("mix.bin"), expected);
}

TEST_F(FileStreamTest, AReusedStreamStartsTheNextFileAtItsBeginning) {
  PutHost("second.txt", "second file");
  CFileStream s;
  ASSERT_TRUE(s.Open(u"\\first.txt", QOR_STREAM_WRITE, 0));
  ASSERT_TRUE(s.Write("first file, longer", 18));
  // Opening the second file flushes the first and starts again at position 0.
  ASSERT_TRUE(s.Open(u"\\second.txt", QOR_STREAM_READ, 0));
  EXPECT_EQ(s.GetPosition(), 0u);
  EXPECT_EQ(s.GetSize(), 11u);
  char text[12] = {};
  ASSERT_TRUE(s.Read(text, 11));
  EXPECT_STREQ(text, "second file");
  EXPECT_EQ(HostContent("first.txt"), "first file, longer") << "opening flushed the first file";
}

TEST_F(FileStreamTest, ResetClearsSizeAndPositionButNotTheFile) {
  PutHost("keep.txt", "content");
  CFileStream s;
  ASSERT_TRUE(s.Open(u"\\keep.txt", QOR_STREAM_READ, 0));
  ASSERT_TRUE(s.Reset());
  EXPECT_EQ(s.GetSize(), 0u);
  EXPECT_EQ(s.GetPosition(), 0u);
  s.Close();
  EXPECT_EQ(HostContent("keep.txt"), "content");
}

TEST_F(FileStreamTest, FileMappingShowsTheWholeFile) {
  PutHost("map.bin", Pattern(5000));
  CFileMapping map;
  // Opened in upper case, the lower-case file is found: path matching ignores case.
  ASSERT_TRUE(map.Open(u"\\MAP.BIN"));
  ASSERT_EQ(map.GetSize(), 5000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.GetData()), 5000), Pattern(5000));
  map.Close();
  EXPECT_EQ(map.GetData(), nullptr);
  EXPECT_EQ(map.GetSize(), 0u);

  PutHost("empty.bin", "");
  // A mapping of an empty file is refused.
  EXPECT_FALSE(map.Open(u"\\empty.bin"));
  EXPECT_FALSE(map.Open(u"\\missing.bin"));
  EXPECT_FALSE(map.Open(u""));
  EXPECT_FALSE(map.IsOpen());
}

// Asked after reading the view, whether the file is still as it was mapped must cover whatever
// those reads could have seen. A truncation sets the file's time of writing only after the pages
// past its new end are gone, so the size tells of it where the time does not yet (here: the time
// put back by hand).
TEST_F(FileStreamTest, AMappingTellsItsFileWasChangedInPlaceButNotReplaced) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const fs::path& file)> change;
    bool unchanged;
  } cases[] = {
      {"left alone", [](const fs::path&) {}, true},
      {"replaced by rename",
       [](const fs::path& file) {
         std::ofstream(file.string() + ".new", std::ios::binary) << "another file";
         fs::rename(file.string() + ".new", file);
       },
       true},
      {"written over in place", [](const fs::path& file) { std::fstream(file, std::ios::in | std::ios::out) << "x"; },
       false},
      {"cut short, its time of writing put back",
       [](const fs::path& file) {
         const auto written = fs::last_write_time(file);
         fs::resize_file(file, 1000);
         fs::last_write_time(file, written);
       },
       false},
      {"made longer, its time of writing put back",
       [](const fs::path& file) {
         const auto written = fs::last_write_time(file);
         fs::resize_file(file, 9000);
         fs::last_write_time(file, written);
       },
       false},
  };
  for (const auto& c : cases) {
    const fs::path file = device_.Root() / "map.bin";
    PutHost("map.bin", Pattern(5000));
    // The time is set an hour back, so a later change gets a different time even on a file system
    // with coarse times.
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));  // written a while ago
    CFileMapping map;
    ASSERT_TRUE(map.Open(u"\\map.bin")) << c.what;
    c.change(file);
    // A rename leaves the mapped file as it was and counts as unchanged; changing the file in
    // place, in its content or its size, does not.
    EXPECT_EQ(map.IsUnchanged() != FALSE, c.unchanged) << c.what;
  }
}

TEST_F(FileStreamTest, LoadTextFileReadsUtf16WithTheMarkAndUtf8Otherwise) {
  const struct {
    const char* what;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"utf-16 with mark", std::string("\xFF\xFE" "a\0\xE9\0\xAC\x20", 8), u"a\u00E9\u20AC"},
      {"mark only", "\xFF\xFE", u""},
      {"odd utf-16 tail dropped", std::string("\xFF\xFE" "a\0b", 5), u"a"},
      {"utf-8", "caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},
      {"one byte", "A", u"A"},
      {"utf-8 lines", "k=v\r\nx=y", u"k=v\r\nx=y"},
  };
  for (const auto& c : cases) {
    PutHost("text.txt", c.bytes);
    // Preset to a wrong value, so the check below proves LoadTextFile sets the length.
    DWORD length = 12345;
    WCHAR* text = LoadTextFile(u"\\text.txt", &length);
    ASSERT_NE(text, nullptr) << c.what;
    EXPECT_EQ(length, c.text.size()) << c.what;
    EXPECT_EQ(std::u16string(text), c.text) << c.what;
    // The text is terminated at text[length] as well as returning its length.
    EXPECT_EQ(text[length], 0) << c.what;
    // The buffer is released with free, so LoadTextFile's allocation has to suit it.
    free(text);
  }
  PutHost("empty.txt", "");
  DWORD length = 0;
  // An empty file gives null, just as a missing one does.
  EXPECT_EQ(LoadTextFile(u"\\empty.txt", &length), nullptr);
  EXPECT_EQ(LoadTextFile(u"\\missing.txt", &length), nullptr);
}

}  // namespace
