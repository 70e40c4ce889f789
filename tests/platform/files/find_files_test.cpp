/*
 * Tests FindFirstFileW, FindNextFileW and FindClose. A folder Dir is seeded before each test with
 * seven files and a subfolder Sub.d. Find collects every name until FindNextFileW fails and checks
 * that the walk ended with ERROR_NO_MORE_FILES. Names are expected in alphabetical order
 * regardless of case, each spelled as stored.
 */
#include <win/device_paths.h>
#include <win/files.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_files.h"
#include "temp_device.h"

namespace {

class FindFilesTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    for (const char* name : {"Ambrel.dll", "maroval.DLL", "README", "notes.txt", "a.b.c", "x1.tpl", "x22.tpl"})
      qor::test::WriteHostFile(device_.HostPath(std::string("\\Dir\\") + name), "data");
    std::filesystem::create_directories(device_.HostPath("\\Dir\\Sub.d"));
  }

  // Every name FindFirstFile/FindNextFile report for the pattern, or the error of the first call.
  std::vector<std::string> Find(const char16_t* pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    // The do-while records the entry FindFirstFileW filled in before asking for the next one.
    do names.push_back(qor::device::ToUtf8(data.cFileName));
    while (FindNextFileW(h, &data));
    // The loop ends only on a failure, so this checks that the failure was the end of the list.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(FindFilesTest, PatternsMatchAsOnTheDevice) {
  using V = std::vector<std::string>;
  struct Case {
    const char16_t* pattern;
    V names;
  } cases[] = {
      {u"\\Dir\\*.*", {"a.b.c", "Ambrel.dll", "maroval.DLL", "notes.txt", "README", "Sub.d", "x1.tpl", "x22.tpl"}},
      {u"\\Dir\\*", {"a.b.c", "Ambrel.dll", "maroval.DLL", "notes.txt", "README", "Sub.d", "x1.tpl", "x22.tpl"}},
      {u"\\dir\\*.dll", {"Ambrel.dll", "maroval.DLL"}},
      {u"\\DIR\\x?.tpl", {"x1.tpl"}},
      {u"\\Dir\\x*.TPL", {"x1.tpl", "x22.tpl"}},
      {u"\\Dir\\readme.*", {"README"}},
      {u"\\Dir\\*.c", {"a.b.c"}},
      {u"\\Dir\\AMBREL.DLL", {"Ambrel.dll"}},
      {u"\\Dir\\*.d", {"Sub.d"}},
      {u"\\Windows", {"Windows"}},
  };
  // "*.*" also matches names with no dot, such as README, just as "*" does. "x?.tpl" needs exactly
  // one character, so x22.tpl is left out. "*.d" matches the folder, and a path with no wildcard
  // finds that entry itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(qor::device::ToUtf8(c.pattern));
    EXPECT_EQ(Find(c.pattern), c.names);
  }
}

TEST_F(FindFilesTest, RecordsDescribeFilesAndFolders) {
  WIN32_FIND_DATAW data;
  // A lower-case query finds the folder Sub.d and reports it as a directory.
  HANDLE h = FindFirstFileW(u"\\Dir\\sub.D", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  h = FindFirstFileW(u"\\Dir\\notes.txt", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  // The file holds "data", which is 4 bytes.
  EXPECT_EQ(data.nFileSizeLow, 4u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // An exact name yields one entry, so the next call reports the end.
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(h);
}

TEST_F(FindFilesTest, NothingFoundIsAnErrorThatSaysWhy) {
  DWORD error = 0;
  EXPECT_TRUE(Find(u"\\Dir\\*.exe", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(Find(u"\\Nowhere\\*.*", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A trailing backslash leaves an empty name, which matches nothing.
  EXPECT_TRUE(Find(u"\\Dir\\", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // An invalid handle is refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
