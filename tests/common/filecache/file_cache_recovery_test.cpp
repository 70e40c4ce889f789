// A damaged index and a replacement cut short: what a valid line names is never lost.
#include "cache_fixture.h"

#include <win/files.h>

namespace {

using qor::test::Utf16Bytes;

class FileCacheRecoveryTest : public qor::test::CacheTest {
 protected:
  // Every record names an existing file whose size is the recorded one, and the total adds up.
  void ExpectConsistent(CFileCache& cache) {
    std::vector<DWORD> numbers;
    cache.GetFileNumbers(numbers, 0);
    DWORD total = 0;
    for (DWORD n : numbers) {
      CACHE_FILE_REC record;
      ASSERT_TRUE(cache.GetFileInfo(n, record, FALSE));
      ASSERT_TRUE(Exists(Num(n))) << n;
      EXPECT_EQ(std::filesystem::file_size(Host(Num(n))), record.size) << n;
      EXPECT_EQ(cache.FindByName(record.name), n);
      total += record.size;
    }
    EXPECT_EQ(cache.GetTotalSize(), total);
  }
};

TEST_F(FileCacheRecoveryTest, BadLinesAreSkippedAndTheirFilesLeftAlone) {
  for (int n = 11; n <= 17; ++n) Put(Num(n), std::string(static_cast<size_t>(n), 'z'));
  Put("notes.txt", "mine");
  const std::u16string index =
      u"\xFEFF"
      u"11|20260301|80000|20260301|80000|11|11|0|http://h/11\r\n"
      u"12|20260301|80000|20260301|80000|000000000000000000012|12|0|http://h/12\r\n"
      u"13|20260301|80000|20260301|80000|thirteen|13|0|http://h/13\r\n"
      u"15|20260301|80000|20260301|80000|15|15|0|http://h/15|extra\r\n"
      u"16|20260301|80000|20260301|80000|999|16|0|size recorded wrongly\r\n"
      u"18|20260301|80000|20260301|80000|18|18|0|no file\r\n"
      u"14|20260301|80000|2026";  // cut off
  Put("index.dat", Utf16Bytes(index) + "\x31");  // and an odd trailing byte
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  std::vector<DWORD> numbers;
  cache.GetFileNumbers(numbers, 0);
  EXPECT_EQ(std::set<DWORD>(numbers.begin(), numbers.end()), (std::set<DWORD>{11, 15, 16}));
  EXPECT_EQ(cache.FindByName(u"http://h/15"), 15u);
  ExpectConsistent(cache);
  for (int n = 11; n <= 17; ++n) EXPECT_TRUE(Exists(Num(n))) << n;
  EXPECT_TRUE(Exists("notes.txt"));

  // The next save keeps the valid records and the unknown files stay where they are.
  ASSERT_NE(AddText(cache, "new", u"new"), 0u);
  CFileCache reloaded;
  reloaded.SetFolder(u"\\Cache\\");
  reloaded.GetFileNumbers(numbers, 0);
  EXPECT_EQ(numbers.size(), 4u);
  for (int n = 11; n <= 17; ++n) EXPECT_TRUE(Exists(Num(n))) << n;
}

TEST_F(FileCacheRecoveryTest, AnIndexWithoutValidLinesEmptiesOnlyTheCacheFiles) {
  const struct {
    const char* why;
    std::string bytes;
    bool write;
  } cases[] = {
      {"no index", "", false},
      {"empty index", "", true},
      {"only the mark", "\xFF\xFE", true},
      {"garbage", "\x01\x02garbage|||\r\n\xFF", true},
      {"only invalid lines", Utf16Bytes(u"\xFEFF" u"0|1|1|1|1|1|1|1|zero\r\n7|1|1|1|1|x|1|1|n\r\n"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(device_.Root() / "Cache");
    Put("7", "seven");
    Put("0000", "old");
    Put("00000", "partial");
    Put("keep.txt", "mine");
    std::filesystem::create_directories(Host("123"));
    if (c.write) Put("index.dat", c.bytes);
    CFileCache cache;
    cache.SetFolder(u"\\Cache\\");
    EXPECT_EQ(cache.GetTotalSize(), 0u);
    EXPECT_EQ(Listing(), (std::set<std::string>{"keep.txt", "123"}));
  }
}

// The replacement of file 7 runs: (1) delete "0000", (2) move 7 to "0000", (3) move the new file
// to 7, (4) record it and save the index, (5) delete "0000". Each test state is the folder as
// an interruption after that step leaves it.
TEST_F(FileCacheRecoveryTest, AReplacementCutShortAfterAnyStepLoadsConsistently) {
  const std::string oldContent = "old content", newContent = "the new, longer content";
  for (int step = 1; step <= 4; ++step) {
    SCOPED_TRACE("interrupted after step " + std::to_string(step));
    std::filesystem::remove_all(device_.Root() / "Cache");
    At(14, 10, 0, 0);
    {
      CFileCache cache;
      cache.SetFolder(u"\\Cache\\");
      ASSERT_EQ(AddText(cache, oldContent, u"http://h/7", 7, 70), 7u);
      ASSERT_EQ(AddText(cache, "other", u"http://h/8", 8), 8u);
      At(14, 11, 0, 0);
      if (step == 4) {
        ASSERT_EQ(AddText(cache, newContent, u"http://h/7", 7, 70), 7u);
      }
    }
    switch (step) {
      case 2:
        std::filesystem::rename(Host("7"), Host("0000"));
        break;
      case 3:
        std::filesystem::rename(Host("7"), Host("0000"));
        Put("7", newContent);
        break;
      case 4:
        Put("0000", oldContent);
        break;
    }
    CFileCache cache;
    cache.SetFolder(u"\\Cache\\");
    ExpectConsistent(cache);
    CString path;
    ASSERT_TRUE(cache.GetFilePath(7, path));
    EXPECT_EQ(Read("7"), step >= 3 ? newContent : oldContent);
    EXPECT_EQ(Read("8"), "other");
    CACHE_FILE_REC record;
    ASSERT_TRUE(cache.GetFileInfo(7, record, FALSE));
    EXPECT_EQ(record.group, 70u);
    EXPECT_EQ(cache.FindByName(u"http://h/7"), 7u);
    // The next replacement proceeds normally and leaves no old copy behind.
    ASSERT_EQ(AddText(cache, "again", u"http://h/7", 7, 70), 7u);
    EXPECT_FALSE(Exists("0000"));
    ExpectConsistent(cache);
  }
}

TEST_F(FileCacheRecoveryTest, AFailedReplacementKeepsTheOldFile) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  ASSERT_EQ(AddText(cache, "old content", u"u", 7, 70, 1), 7u);
  Put("busy.tmp", "new content", "Inbox");
  // Held open without delete sharing, the source cannot be moved in.
  HANDLE holder = CreateFileW(u"\\Inbox\\busy.tmp", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(cache.AddFile(70, 2, u"u2", u"\\Inbox\\busy.tmp", 7), 0u);
  CloseHandle(holder);
  EXPECT_EQ(Read("7"), "old content");
  EXPECT_FALSE(Exists("0000"));
  EXPECT_TRUE(Exists("busy.tmp", "Inbox"));
  CACHE_FILE_REC record;
  ASSERT_TRUE(cache.GetFileInfo(7, record, FALSE));
  EXPECT_EQ(record.extra, 1u);
  EXPECT_EQ(cache.FindByName(u"u"), 7u);
  ExpectConsistent(cache);

  // A folder where the file would go refuses the store and is left alone.
  std::filesystem::create_directory(Host("9"));
  EXPECT_EQ(AddText(cache, "data", u"nine", 9), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(Host("9")));
  EXPECT_EQ(cache.FindByName(u"nine"), 0u);
}

}  // namespace
