// The cache page's confirmed folder: made when missing, stored, the satellite images moved.
#include "cache/cache_folder_change.h"
#include "config/client_config.h"
#include "filecache/file_cache.h"
#include "temp_device.h"

#include <win/registry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads "Cache Dir" straight from the registry rather than through config_, so the tests see what
// was actually written; "<no key>" and "<no value>" mark a missing key, a missing value or a value
// that is not REG_SZ.
std::u16string StoredCacheDir() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return u"<no key>";
  WCHAR text[300] = {};
  // RegQueryValueExW takes the buffer size in bytes: 300 WCHARs are 600 bytes.
  DWORD size = sizeof(text);
  DWORD type = 0;
  const LONG result = RegQueryValueExW(key, u"Cache Dir", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::u16string(text) : u"<no value>";
}

class CacheFolderChange : public qor::test::DeviceTest {
 protected:
  // A cache folder "\Old Cache\" with two satellite images in it.
  void MakeOldCache() {
    // Given without a trailing backslash; the refusal test expects the stored value to read "\Old
    // Cache\".
    config_.SetCacheDir(u"\\Old Cache");
    ASSERT_TRUE(fs::create_directories(device_.HostPath("Old Cache/SatelliteImages")));
    // Must follow SetCacheDir and the directory creation, since the cache's folder is derived from
    // the configured cache folder.
    ASSERT_TRUE(cache_.SetFolder(config_.GetSatelliteImagesDir()));
    // Only the first three bytes are nonzero; the second image takes just the first 100 bytes, so
    // the cache totals 2000 + 100 = 2100 bytes.
    const BYTE picture[2000] = {1, 2, 3};
    first_ = cache_.AddData(0, 0, u"first", picture, sizeof(picture), 0);
    second_ = cache_.AddData(0, 0, u"second", picture, 100, 0);
    // A zero id means the add failed; the ids double as the image files' names in the moved
    // folder.
    ASSERT_NE(first_, 0u);
    ASSERT_NE(second_, 0u);
  }

  CClientConfig config_;
  CFileCache cache_;
  DWORD first_ = 0;
  DWORD second_ = 0;
};

TEST_F(CacheFolderChange, ANewFolderTwoLevelsDeepIsMadeStoredAndGetsTheImages) {
  MakeOldCache();
  EXPECT_EQ(ApplyCacheFolder(config_, cache_, CString(u"\\Storage\\Weather Cache")), kCacheFolderApplied);
  EXPECT_EQ(StoredCacheDir(), u"\\Storage\\Weather Cache\\");
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(config_.GetCacheDir())), u"\\Storage\\Weather Cache\\");
  const fs::path moved = device_.HostPath("Storage/Weather Cache/SatelliteImages");
  EXPECT_TRUE(fs::exists(moved / std::to_string(first_)));
  EXPECT_TRUE(fs::exists(moved / std::to_string(second_)));
  EXPECT_TRUE(fs::exists(moved / "index.dat"));
  EXPECT_EQ(cache_.GetTotalSize(), 2100u);
  // The old folder held only the cache, so after the move nothing is left and it is removed.
  EXPECT_FALSE(fs::exists(device_.HostPath("Old Cache"))) << "emptied, so removed";
}

TEST_F(CacheFolderChange, AnOldFolderWithOtherFilesStays) {
  MakeOldCache();
  std::ofstream(device_.HostPath("Old Cache/notes.txt")) << "mine";
  EXPECT_EQ(ApplyCacheFolder(config_, cache_, CString(u"\\New")), kCacheFolderApplied);
  EXPECT_TRUE(fs::exists(device_.HostPath("Old Cache/notes.txt")));
  EXPECT_FALSE(fs::exists(device_.HostPath("Old Cache/SatelliteImages")));
  EXPECT_TRUE(fs::exists(device_.HostPath("New/SatelliteImages/index.dat")));
}

TEST_F(CacheFolderChange, TheSameFolderInOtherLettersKeepsItsFilesInPlace) {
  MakeOldCache();
  // Folder names are compared without regard to case, so only a different name counts as a change.
  EXPECT_FALSE(CacheFolderChanged(CString(u"\\Old Cache\\"), CString(u"\\OLD cache\\")));
  EXPECT_TRUE(CacheFolderChanged(CString(u"\\Old Cache\\"), CString(u"\\Old Cache 2\\")));
  // Applied and stored in the new spelling, while the files stay where they were.
  EXPECT_EQ(ApplyCacheFolder(config_, cache_, CString(u"\\OLD CACHE\\")), kCacheFolderApplied);
  EXPECT_EQ(StoredCacheDir(), u"\\OLD CACHE\\");
  EXPECT_TRUE(fs::exists(device_.HostPath("Old Cache/SatelliteImages") / std::to_string(first_)));
}

TEST_F(CacheFolderChange, AnEmptyTextOrAFileInTheWayIsRefusedAndNothingWritten) {
  MakeOldCache();
  std::ofstream(device_.HostPath("taken")) << "a file";
  // Three refusals: empty text, a path that names a file, and a path beneath a file.
  for (const char16_t* folder : {u"", u"\\taken", u"\\taken\\below"}) {
    EXPECT_EQ(ApplyCacheFolder(config_, cache_, CString(folder)), kCacheFolderInvalid) << fs::path(folder).string();
    EXPECT_EQ(StoredCacheDir(), u"\\Old Cache\\");
  }
  EXPECT_TRUE(fs::exists(device_.HostPath("Old Cache/SatelliteImages") / std::to_string(first_)));
}

TEST_F(CacheFolderChange, TheRootIsAFolderToo) {
  MakeOldCache();
  // The root alone is accepted; the images move to "\SatelliteImages".
  EXPECT_EQ(ApplyCacheFolder(config_, cache_, CString(u"\\")), kCacheFolderApplied);
  EXPECT_EQ(StoredCacheDir(), u"\\");
  EXPECT_TRUE(fs::exists(device_.HostPath("SatelliteImages") / std::to_string(first_)));
}

TEST(ByteSizeText, WholeUnitsAboveEachLimit) {
  // Up to 1024 bytes shows as bytes; above that the value is truncated to whole KB (1536 → 1 KB),
  // and above 1024 KB to whole MB (0xFFFFFFFF → 4095 MB).
  const std::pair<DWORD, std::u16string> cases[] = {
      {0, u"0 bytes"},         {1024, u"1024 bytes"},     {1025, u"1 KB"},
      {1536, u"1 KB"},         {1048576, u"1024 KB"},     {1048577, u"1 MB"},
      {3 * 1048576 + 1, u"3 MB"}, {0xFFFFFFFF, u"4095 MB"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(FormatByteSize(bytes))), text) << bytes;
  }
}

}  // namespace
