/*
 * Exercises CFileCache end to end on a device folder: storing bytes or moving a file in, finding
 * files by name, stamping use times, replacing a number, group queries, removing and clearing
 * files, moving the folder, and the index file's bytes. Many tests open a second CFileCache on the
 * same folder, which shows that each change was saved to index.dat. The fixture's frozen clock
 * makes the created and last-used stamps exact. Host-side helpers check or tamper with the folder
 * behind the cache's back.
 */
#include "cache_fixture.h"

#include <win/files.h>
#include <win/text.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using qor::test::Utf16Bytes;

class FileCacheTest : public qor::test::CacheTest {};

TEST_F(FileCacheTest, StoresFindsAndStampsFiles) {
  CFileCache cache;
  // A folder given without a trailing backslash is stored with one, as GetFolder shows.
  ASSERT_TRUE(cache.SetFolder(u"\\Cache"));
  EXPECT_EQ(cache.GetFolder(), CString(u"\\Cache\\"));
  const DWORD a = AddText(cache, "alpha", u"http://h/a", 0, 0, 9);
  // b is grouped under a's number, so a query by group a returns both files.
  const DWORD b = AddText(cache, "bravo!", u"http://h/b", 0, a, 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  ASSERT_NE(a, b);
  EXPECT_EQ(Read(Num(a)), "alpha");
  EXPECT_EQ(cache.FindByName(u"http://h/a"), a);
  EXPECT_EQ(cache.FindByName(u"HTTP://h/a"), 0u);  // names compare exactly
  // 11 = 5 bytes of "alpha" + 6 of "bravo!".
  EXPECT_EQ(cache.GetTotalSize(), 11u);

  CACHE_FILE_REC record;
  ASSERT_TRUE(cache.GetFileInfo(a, record, FALSE));
  EXPECT_EQ(record.group, a);  // no group given: its own number
  EXPECT_EQ(record.extra, 9u);
  EXPECT_EQ(record.createdDate, 20260314u);
  // Dates are packed as yyyymmdd and times as hhmmss in decimal, so 10:00:00 reads 100000.
  EXPECT_EQ(record.createdTime, 100000u);

  At(15, 8, 30, 5);
  CString path;
  // GetFilePath counts as a use: it stamps lastUsed with the clock, so 15 March 08:30:05 gives
  // 20260315 and 83005, while the created stamp stays.
  ASSERT_TRUE(cache.GetFilePath(a, path));
  EXPECT_EQ(path, cache.GetFileName(a));
  ASSERT_TRUE(cache.GetFileInfo(a, record, FALSE));
  EXPECT_EQ(record.lastUsedDate, 20260315u);
  EXPECT_EQ(record.lastUsedTime, 83005u);
  EXPECT_EQ(record.createdTime, 100000u);

  // The use stamp was saved: a second cache on the folder sees it.
  CFileCache other;
  // A differently cased spelling reaches the same folder and its saved index.
  other.SetFolder(u"\\cache\\");
  ASSERT_TRUE(other.GetFileInfo(a, record, FALSE));
  EXPECT_EQ(record.lastUsedTime, 83005u);
  EXPECT_EQ(other.FindByName(u"http://h/b"), b);

  std::vector<DWORD> numbers;
  // Group a matches both files, because a took its own number as its group and b was given a.
  // Group 0 lists every file.
  cache.GetFileNumbers(numbers, a);
  EXPECT_EQ(numbers.size(), 2u);
  cache.GetFileNumbers(numbers, 0);
  EXPECT_EQ(numbers.size(), 2u);
  cache.GetFileNumbers(numbers, 12345);
  EXPECT_TRUE(numbers.empty());

  // GetFilePath fails for an unknown number, for a file removed behind the cache's back, and for a
  // folder put in its place.
  EXPECT_FALSE(cache.GetFilePath(12345, path));
  std::filesystem::remove(Host(Num(b)));
  EXPECT_FALSE(cache.GetFilePath(b, path));
  std::filesystem::create_directory(Host(Num(b)));
  EXPECT_FALSE(cache.GetFilePath(b, path));  // a folder is no cached file
}

TEST_F(FileCacheTest, GroupInfoSumsSizesAndTakesTheLatestDates) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  const DWORD a = AddText(cache, "12345", u"a", 0, 500);
  At(16, 9, 0, 0);
  const DWORD b = AddText(cache, "123", u"b", 0, 500);
  AddText(cache, "1234567", u"c", 0, 600);
  At(17, 7, 0, 0);
  CString path;
  ASSERT_TRUE(cache.GetFilePath(a, path));

  CACHE_FILE_REC record;
  // With TRUE, GetFileInfo sums the group: group 500 holds a (5 bytes) and b (3 bytes), giving 8,
  // while c in group 600 is left out. Created is the latest creation (b, 16 March 09:00), and last
  // used is the latest use (a's GetFilePath, 17 March 07:00).
  ASSERT_TRUE(cache.GetFileInfo(b, record, TRUE));
  EXPECT_EQ(record.number, b);
  EXPECT_EQ(record.size, 8u);
  EXPECT_EQ(record.createdDate, 20260316u);
  EXPECT_EQ(record.createdTime, 90000u);
  EXPECT_EQ(record.lastUsedDate, 20260317u);
  EXPECT_EQ(record.lastUsedTime, 70000u);
  // An unknown number gives no group info.
  EXPECT_FALSE(cache.GetFileInfo(4711, record, TRUE));
}

TEST_F(FileCacheTest, ReplacingANumberReplacesFileAndRecord) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  const DWORD n = AddText(cache, "first version", u"old name", 0, 3, 1);
  At(14, 11, 0, 0);
  // Replacing n with group 0 resets the group to n itself and the created stamp to the replacement
  // time, 11:00. The old name then no longer finds n.
  ASSERT_EQ(AddText(cache, "second", u"new name", n, 0, 2), n);
  EXPECT_EQ(Read(Num(n)), "second");
  EXPECT_EQ(cache.FindByName(u"old name"), 0u);
  EXPECT_EQ(cache.FindByName(u"new name"), n);
  EXPECT_EQ(cache.GetTotalSize(), 6u);
  CACHE_FILE_REC record;
  ASSERT_TRUE(cache.GetFileInfo(n, record, FALSE));
  EXPECT_EQ(record.group, n);
  EXPECT_EQ(record.extra, 2u);
  EXPECT_EQ(record.createdTime, 110000u);
  // The temporary "0000" copy of the old file is gone once the replacement finishes.
  EXPECT_FALSE(Exists("0000"));
  std::vector<DWORD> numbers;
  cache.GetFileNumbers(numbers, 0);
  EXPECT_EQ(numbers.size(), 1u);
}

TEST_F(FileCacheTest, AddFileMovesTheSourceIn) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  Put("download.tmp", "payload", "Inbox");
  const DWORD n = cache.AddFile(7, 0, u"http://h/p", u"\\Inbox\\download.tmp", 0);
  ASSERT_NE(n, 0u);
  EXPECT_EQ(Read(Num(n)), "payload");
  // AddFile moves the source into the cache rather than copying it, so the Inbox file is gone.
  EXPECT_FALSE(Exists("download.tmp", "Inbox"));

  // Nothing is stored from a missing, empty or folder source, nor without a name or folder.
  Put("empty.tmp", "", "Inbox");
  std::filesystem::create_directories(device_.Root() / "Inbox" / "dir");
  EXPECT_EQ(cache.AddFile(0, 0, u"x", u"\\Inbox\\missing.tmp", 0), 0u);
  EXPECT_EQ(cache.AddFile(0, 0, u"x", u"\\Inbox\\empty.tmp", 0), 0u);
  EXPECT_EQ(cache.AddFile(0, 0, u"x", u"\\Inbox\\dir", 0), 0u);
  EXPECT_EQ(cache.AddFile(0, 0, u"x", u"", 0), 0u);
  Put("s.tmp", "s", "Inbox");
  EXPECT_EQ(cache.AddFile(0, 0, u"", u"\\Inbox\\s.tmp", 0), 0u);
  EXPECT_EQ(cache.AddFile(0, 0, nullptr, u"\\Inbox\\s.tmp", 0), 0u);
  // A zero length is refused by AddData as well.
  EXPECT_EQ(cache.AddData(0, 0, u"x", reinterpret_cast<const BYTE*>("x"), 0, 0), 0u);
  EXPECT_TRUE(Exists("empty.tmp", "Inbox"));
  EXPECT_TRUE(Exists("s.tmp", "Inbox"));
  // None of the refused calls left a file behind; only the stored file and the index remain.
  EXPECT_EQ(Listing(), (std::set<std::string>{Num(n), "index.dat"}));

  CFileCache noFolder;
  EXPECT_EQ(noFolder.AddFile(0, 0, u"x", u"\\Inbox\\s.tmp", 0), 0u);
  // Without a folder, GetFileName yields an empty string. Number 0 does too, while any other
  // number gives the folder plus the decimal number, whether or not the file exists.
  EXPECT_EQ(noFolder.GetFileName(5), CString());
  EXPECT_EQ(cache.GetFileName(0), CString());
  EXPECT_EQ(cache.GetFileName(5), CString(u"\\Cache\\5"));
}

TEST_F(FileCacheTest, DisabledCacheRefusesWhatNeedsTheFolder) {
  CFileCache cache;
  ASSERT_TRUE(cache.Enable(TRUE, u"\\Cache"));
  const DWORD n = AddText(cache, "abc", u"a");
  ASSERT_NE(n, 0u);
  // Disabling keeps the records in memory: FindByName still answers, while GetFilePath and adding,
  // which need the folder, refuse.
  cache.Enable(FALSE, nullptr);
  EXPECT_FALSE(cache.IsEnabled());
  CString path;
  EXPECT_FALSE(cache.GetFilePath(n, path));
  EXPECT_EQ(AddText(cache, "def", u"d"), 0u);
  EXPECT_EQ(cache.FindByName(u"a"), n);
  cache.Enable(TRUE, u"\\Cache");
  EXPECT_TRUE(cache.GetFilePath(n, path));
}

// The index lists records in the number map's slot order: the top five bits of
// number * 0x9E3779B9 for a table of 32 slots (123456 -> 0, 1000 -> 1, 5 -> 2, 77 -> 18, 42 -> 30).
TEST_F(FileCacheTest, IndexBytesAreUtf16WithMarkInSlotOrder) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  ASSERT_EQ(AddText(cache, "five", u"http://h/5", 5, 0, 1), 5u);
  ASSERT_EQ(AddText(cache, "seventy-seven", u"http://h/77?x=\u00e9", 77, 900, 0), 77u);
  At(14, 10, 2, 3);
  ASSERT_EQ(AddText(cache, "k", u"name with blanks", 1000, 900, 4294967295u), 1000u);
  ASSERT_EQ(AddText(cache, "123456", u"n", 123456, 0, 0), 123456u);
  ASSERT_EQ(AddText(cache, "42", u"a|b", 42, 0, 0), 42u);
  At(15, 23, 59, 59);
  CString path;
  ASSERT_TRUE(cache.GetFilePath(77, path));

  // Stamps follow the clock at each add: 5 and 77 at 10:00:00, the rest at 10:02:03. Only 77 shows
  // a later use, from GetFilePath. Group 0 is written out as the file's own number, and extra
  // 4294967295 is written unchanged.
  const std::u16string expected =
      u"\xFEFF"
      u"123456|20260314|100203|20260314|100203|6|123456|0|n\r\n"
      u"1000|20260314|100203|20260314|100203|1|900|4294967295|name with blanks\r\n"
      u"5|20260314|100000|20260314|100000|4|5|1|http://h/5\r\n"
      u"77|20260314|100000|20260315|235959|13|900|0|http://h/77?x=\u00e9\r\n"
      u"42|20260314|100203|20260314|100203|2|42|0|a|b\r\n";
  // The whole file is compared byte for byte: the UTF-16LE mark, then each line with CRLF.
  EXPECT_EQ(Read("index.dat"), Utf16Bytes(expected));
  // 26 = 4 + 13 + 1 + 6 + 2.
  EXPECT_EQ(cache.GetTotalSize(), 26u);

  // Read back, the name holding '|' stops there.
  CFileCache again;
  again.SetFolder(u"\\Cache\\");
  // "a|b" reads back as "a", because the name is cut at the bar.
  EXPECT_EQ(again.FindByName(u"a"), 42u);
  EXPECT_EQ(again.FindByName(u"http://h/77?x=\u00e9"), 77u);
  EXPECT_EQ(again.GetTotalSize(), 26u);
}

TEST_F(FileCacheTest, Utf8IndexIsReadAndRewrittenAsUtf16) {
  Put("31", "0123456789");
  Put("32", "xyz");
  // An index file without a UTF-16 mark is read as UTF-8, and the name's two bytes are expected to
  // read as U+00FC.
  Put("index.dat",
      "31|20260301|80000|20260302|90000|10|31|0|http://h/\xC3\xBC\r\n"
      "32|20260301|80000|20260303|90000|3|31|5|http://h/second\r\n");
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  EXPECT_EQ(cache.FindByName(u"http://h/\u00fc"), 31u);
  CACHE_FILE_REC record;
  ASSERT_TRUE(cache.GetFileInfo(32, record, FALSE));
  EXPECT_EQ(record.group, 31u);
  EXPECT_EQ(record.extra, 5u);
  EXPECT_EQ(record.lastUsedDate, 20260303u);
  // 13 = 10 + 3, taken from the recorded sizes.
  EXPECT_EQ(cache.GetTotalSize(), 13u);

  CString path;
  // The use triggers a save, which rewrites the index as UTF-16LE with the FF FE mark.
  ASSERT_TRUE(cache.GetFilePath(31, path));
  const std::string index = Read("index.dat");
  ASSERT_GE(index.size(), 2u);
  EXPECT_EQ(index.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(index.find(Utf16Bytes(u"|http://h/\u00fc\r\n")), std::string::npos);

  // A UTF-8 index that starts with its own byte-order mark reads the same.
  Put("index.dat", "\xEF\xBB\xBF" "31|20260301|80000|20260302|90000|10|31|0|u\r\n");
  CFileCache marked;
  marked.SetFolder(u"\\Cache\\");
  EXPECT_EQ(marked.FindByName(u"u"), 31u);
}

TEST_F(FileCacheTest, NewNumbersComeFromTwoDrawsAndSkipTakenOnes) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  // This seed's first two draws are both 0: number 0 names no file and is drawn again.
  const unsigned seed = 939717873u;
  srand(seed);
  ASSERT_EQ(rand(), 0);
  ASSERT_EQ(rand(), 0);
  const DWORD low = static_cast<DWORD>(rand());
  // A number is built from two draws: the first fills the low half, and the second is shifted into
  // the high half.
  const DWORD second = low | (static_cast<DWORD>(rand()) << 16);
  const DWORD third = static_cast<DWORD>(rand()) | (static_cast<DWORD>(rand()) << 16);
  const DWORD fourth = static_cast<DWORD>(rand()) | (static_cast<DWORD>(rand()) << 16);

  Put(Num(second), "a stray file the cache does not know");
  srand(seed);
  EXPECT_EQ(AddText(cache, "x", u"x"), third);  // 0 and the taken number are skipped
  EXPECT_EQ(Read(Num(second)), "a stray file the cache does not know");

  // A recorded number whose file has gone is not handed out again.
  std::filesystem::remove(Host(Num(third)));
  srand(seed);
  // Reseeding replays the draws: 0 is skipped, second is still taken by the stray file, and third
  // is recorded though its file is gone, so fourth comes next.
  EXPECT_EQ(AddText(cache, "y", u"y"), fourth);
  EXPECT_EQ(cache.FindByName(u"x"), third);
}

TEST_F(FileCacheTest, ThreadsAddingAtOnceGetDistinctFiles) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  // Every new thread starts the device generator from the same seed, so both threads draw the
  // same numbers and must be kept apart by the lock and the taken-number check.
  constexpr int kPerThread = 40;
  std::vector<DWORD> numbers[2];
  auto work = [&](int t) {
    for (int i = 0; i < kPerThread; ++i) {
      const std::string text = "t" + std::to_string(t) + "-" + std::to_string(i);
      const std::u16string name(text.begin(), text.end());
      numbers[t].push_back(AddText(cache, text, reinterpret_cast<LPCWSTR>(name.c_str())));
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  std::set<DWORD> all;
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < kPerThread; ++i) {
      const DWORD n = numbers[t][i];
      ASSERT_NE(n, 0u);
      all.insert(n);
      EXPECT_EQ(Read(Num(n)), "t" + std::to_string(t) + "-" + std::to_string(i));
    }
  // 80 distinct numbers show that no two adds shared a number.
  EXPECT_EQ(all.size(), 2u * kPerThread);
  CFileCache reloaded;
  reloaded.SetFolder(u"\\Cache\\");
  std::vector<DWORD> listed;
  reloaded.GetFileNumbers(listed, 0);
  // The reloaded index lists every number, so no concurrent save dropped another thread's record.
  EXPECT_EQ(std::set<DWORD>(listed.begin(), listed.end()), all);
}

TEST_F(FileCacheTest, RemoveAndClearTouchOnlyCacheFiles) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  const DWORD a = AddText(cache, "aaaa", u"a");
  const DWORD b = AddText(cache, "bb", u"b");
  Put("readme.txt", "keep");
  Put("0000", "old copy");
  std::filesystem::create_directory(Host("999"));

  EXPECT_TRUE(cache.RemoveFile(a));
  // RemoveFile returns false for a number already removed.
  EXPECT_FALSE(cache.RemoveFile(a));
  EXPECT_FALSE(Exists(Num(a)));
  EXPECT_EQ(cache.FindByName(u"a"), 0u);
  EXPECT_EQ(cache.GetTotalSize(), 2u);
  CFileCache reloaded;
  reloaded.SetFolder(u"\\Cache\\");
  EXPECT_EQ(reloaded.FindByName(u"a"), 0u);
  EXPECT_EQ(reloaded.FindByName(u"b"), b);

  cache.Clear();
  EXPECT_EQ(cache.GetTotalSize(), 0u);
  EXPECT_EQ(cache.FindByName(u"b"), 0u);
  // Clear deletes the stray "0000" along with the records' files and the index, but leaves
  // readme.txt and the digit-named folder "999".
  EXPECT_EQ(Listing(), (std::set<std::string>{"readme.txt", "999"}));
}

TEST_F(FileCacheTest, ANameStoredTwiceStaysFoundWhileEitherFileIsThere) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  const DWORD older = AddText(cache, "first", u"http://h/same");
  const DWORD newer = AddText(cache, "second", u"http://h/same");
  // With a name stored twice, the later number wins, and removing it falls back to the earlier
  // one.
  EXPECT_EQ(cache.FindByName(u"http://h/same"), newer);
  ASSERT_TRUE(cache.RemoveFile(newer));
  EXPECT_EQ(cache.FindByName(u"http://h/same"), older);
  // Renaming by replacement hands the old name over likewise.
  const DWORD third = AddText(cache, "third", u"http://h/same");
  ASSERT_EQ(AddText(cache, "renamed", u"http://h/other", third), third);
  EXPECT_EQ(cache.FindByName(u"http://h/same"), older);
  EXPECT_EQ(cache.FindByName(u"http://h/other"), third);
}

TEST_F(FileCacheTest, DestructorDropsTheOldCopy) {
  {
    CFileCache cache;
    cache.SetFolder(u"\\Cache\\");
    AddText(cache, "abc", u"a");
    Put("0000", "left over");
    Put("00000", "a download");
  }
  EXPECT_FALSE(Exists("0000"));
  // Destruction deletes the "0000" copy but leaves "00000", though both names pass
  // IsCacheFileName.
  EXPECT_TRUE(Exists("00000"));
}

TEST_F(FileCacheTest, SetFolderMovesTheCacheAlong) {
  CFileCache cache;
  cache.SetFolder(u"\\Old\\");
  const DWORD a = AddText(cache, "alpha", u"a");
  const DWORD b = AddText(cache, "bravo", u"b");

  ASSERT_TRUE(cache.SetFolder(u"\\New\\Deeper"));
  EXPECT_EQ(cache.GetFolder(), CString(u"\\New\\Deeper\\"));
  // Moving the folder carries the files and records along and deletes the emptied old folder.
  EXPECT_FALSE(std::filesystem::exists(device_.Root() / "Old"));
  EXPECT_EQ(Read(Num(a), "New/Deeper"), "alpha");
  EXPECT_EQ(cache.FindByName(u"b"), b);
  CString path;
  ASSERT_TRUE(cache.GetFilePath(b, path));
  EXPECT_EQ(path, CString(u"\\New\\Deeper\\") + CString(Num(b).c_str()));

  // Another file in the old folder keeps it, and the file stays.
  Put("mine.txt", "not the cache's", "New/Deeper");
  cache.SetFolder(u"\\Third\\");
  // A folder still holding a foreign file is not deleted; only the cache's own files move out of
  // it.
  EXPECT_EQ(Listing("New/Deeper"), (std::set<std::string>{"mine.txt"}));
  EXPECT_EQ(Read(Num(b), "Third"), "bravo");

  // The same folder spelled otherwise moves nothing and keeps the records.
  cache.SetFolder(u"\\THIRD");
  EXPECT_EQ(cache.FindByName(u"a"), a);

  // No folder: the records are forgotten, the files stay.
  cache.SetFolder(u"");
  EXPECT_EQ(cache.GetFolder(), CString());
  EXPECT_EQ(cache.FindByName(u"a"), 0u);
  EXPECT_EQ(cache.GetTotalSize(), 0u);
  EXPECT_TRUE(Exists(Num(a), "Third"));
}

}  // namespace
