/*
 * Drives CFileCache purging through AddText with a frozen clock. Each case stores files at set
 * times, adds one more, then checks which records and files remain and what total size results,
 * both in the live cache and in a fresh cache reloaded from the same folder. The later tests show
 * that a use through GetFilePath moves a file up in the order, and that replacing a number counts
 * only its new size.
 */
#include "cache_fixture.h"

#include <vector>

namespace {

class FileCachePurgeTest : public qor::test::CacheTest {};

// One file stored before the add under test, of size bytes.
struct Stored {
  DWORD size;
  int day, hour;  // of March 2026, when the file was added (and last used)
};

// The "age limit alone" case has maxTotalSize 0 and expects nothing to go, so a zero size limit
// purges nothing.
struct PurgeCase {
  const char* why;
  DWORD maxAgeDays, maxTotalSize;
  std::vector<Stored> before;
  DWORD addedSize;        // added on 14 March at 12:00
  std::vector<bool> kept;  // for each of `before`, then for the added file
};

// Files are kept newest first while their sizes sum up to the limit and they are young enough;
// the first that breaks either rule goes, and so does every file older than it.
TEST_F(FileCachePurgeTest, LeastRecentlyUsedFilesGoFirst) {
  // Trace of the second case: newest first, 300 (added) plus 400 is 700, and the 600-byte file
  // makes 1300, which is over 1000. That file goes, and so does the older 100-byte file, though it
  // would fit. In the sixth case, 300+100+100 is 500, and the 9 March file pushes the sum past
  // 1000. The 11 March file is three days old, past the 2-day limit, so it goes as well.
  const PurgeCase cases[] = {
      {"the 600-byte file used first goes", 0, 1000, {{600, 14, 10}, {400, 14, 11}}, 300, {false, true, true}},
      {"a small file older than the one that overflows goes too",
       0, 1000, {{100, 14, 9}, {600, 14, 10}, {400, 14, 11}}, 300, {false, false, true, true}},
      {"under the limit nothing goes", 0, 2000, {{600, 14, 10}, {400, 14, 11}}, 300, {true, true, true}},
      {"exactly at the limit nothing goes", 0, 1300, {{600, 14, 10}, {400, 14, 11}}, 300, {true, true, true}},
      {"a file larger than the limit takes everything with it", 0, 500, {{100, 14, 10}}, 600, {false, false}},
      {"past the size limit, files older than the age limit go though they fit",
       2, 1000, {{600, 9, 10}, {100, 11, 10}, {100, 13, 10}}, 300, {false, false, true, true}},
      {"the age limit alone purges nothing", 2, 0, {{600, 1, 10}, {100, 2, 10}}, 300, {true, true, true}},
      {"old files stay while the size limit is not passed", 2, 5000, {{600, 1, 10}}, 300, {true, true}},
  };
  // A fresh folder per case (Purge0, Purge1, and so on) keeps each case's files and index apart.
  int folder = 0;
  for (const PurgeCase& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = "Purge" + std::to_string(folder++);
    const std::u16string deviceFolder = u"\\" + std::u16string(name.begin(), name.end());
    CFileCache cache;
    cache.SetFolder(reinterpret_cast<LPCWSTR>(deviceFolder.c_str()));
    cache.SetLimits(c.maxAgeDays, c.maxTotalSize);
    std::vector<DWORD> numbers;
    for (const Stored& s : c.before) {
      At(s.day, s.hour, 0, 0);
      // Names beforea, beforeb and so on keep each stored file's name distinct.
      const std::u16string fileName = u"before" + std::u16string(1, static_cast<char16_t>(u'a' + numbers.size()));
      numbers.push_back(AddText(cache, std::string(s.size, 'x'), fileName.c_str()));
      ASSERT_NE(numbers.back(), 0u);
    }
    At(14, 12, 0, 0);
    const DWORD added = AddText(cache, std::string(c.addedSize, 'y'), u"added");
    // The added file is itself purged when it alone passes the limit, and AddText then returns 0.
    EXPECT_EQ(added != 0, bool(c.kept.back()));
    if (!added) {
      // The record did not survive: find the number it was given through the folder.
      for (const auto& entry : std::filesystem::directory_iterator(device_.Root() / name))
        ASSERT_TRUE(entry.path().filename() == "index.dat") << entry.path();
    } else {
      numbers.push_back(added);
    }
    DWORD expectedTotal = 0;
    for (size_t i = 0; i < c.before.size(); ++i) {
      CACHE_FILE_REC record;
      // The record and the file must agree for each earlier file, so a purge removes both
      // together.
      EXPECT_EQ(bool(cache.GetFileInfo(numbers[i], record, FALSE)), bool(c.kept[i])) << "file " << i;
      EXPECT_EQ(Exists(Num(numbers[i]), name), bool(c.kept[i])) << "file " << i;
      if (c.kept[i]) expectedTotal += c.before[i].size;
    }
    if (added) expectedTotal += c.addedSize;
    EXPECT_EQ(cache.GetTotalSize(), expectedTotal);
    CFileCache reloaded;
    reloaded.SetFolder(reinterpret_cast<LPCWSTR>(deviceFolder.c_str()));
    // The reloaded cache finds the same total in the saved index, so the purge was written out and
    // not only applied in memory.
    EXPECT_EQ(reloaded.GetTotalSize(), expectedTotal);
  }
}

TEST_F(FileCachePurgeTest, AUseMovesAFileToTheFront) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  cache.SetLimits(0, 1000);
  const DWORD early = AddText(cache, std::string(600, 'a'), u"early");
  At(14, 11, 0, 0);
  const DWORD later = AddText(cache, std::string(400, 'b'), u"later");
  At(14, 11, 30, 0);
  CString path;
  // This use at 11:30 makes "early" newer than "later".
  ASSERT_TRUE(cache.GetFilePath(early, path));
  At(14, 12, 0, 0);
  // At 12:00, newest first, 300 plus 600 ("early") is 900, and "later" would make 1300. So "later"
  // goes, though it was added after "early".
  ASSERT_NE(AddText(cache, std::string(300, 'c'), u"new"), 0u);
  EXPECT_EQ(cache.FindByName(u"early"), early);
  EXPECT_EQ(cache.FindByName(u"later"), 0u);
  EXPECT_FALSE(Exists(Num(later)));
}

TEST_F(FileCachePurgeTest, ReplacingAFileCountsOnlyItsNewSize) {
  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  cache.SetLimits(0, 1000);
  const DWORD keep = AddText(cache, std::string(300, 'a'), u"keep");
  At(14, 11, 0, 0);
  const DWORD n = AddText(cache, std::string(600, 'b'), u"replaced");
  At(14, 12, 0, 0);
  // 300 + 650 fits; counting the 600 bytes being replaced as well would purge "keep".
  ASSERT_EQ(AddText(cache, std::string(650, 'c'), u"replaced", n), n);
  EXPECT_EQ(cache.FindByName(u"keep"), keep);
  // 950 = 300 + 650; the replaced 600 bytes are gone from the total.
  EXPECT_EQ(cache.GetTotalSize(), 950u);
}

}  // namespace
