/*
 * Checks read-only file mapping on the device: a whole file mapped and read through a view, what
 * the view blocks while it lives, and the requests that are refused for an empty file or beyond
 * what a read-only handle and mapping allow. Each test writes its file on the host, opens it
 * through OpenForMapping and closes what it opened.
 */
#include <win/files.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host_files.h"
#include "temp_device.h"

namespace {

class FileMappingTest : public qor::test::DeviceTest {
 protected:
  // Read access that shares reading, which is all a PAGE_READONLY mapping needs, and other readers
  // may still open the file.
  HANDLE OpenForMapping(const char16_t* path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
};

TEST_F(FileMappingTest, MapsAWholeFileReadOnly) {
  qor::test::WriteHostFile(device_.HostPath("\\data.bin"), "mapped content");
  HANDLE file = OpenForMapping(u"\\DATA.BIN");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Sizes of 0 and 0 map the whole file, 14 bytes here; the string's length comes from
  // GetFileSize.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(view), GetFileSize(file, nullptr)), "mapped content");
  // The view stays valid after both handles are closed, until it is unmapped.
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(std::memcmp(view, "mapped", 6), 0);
  // While mapped, the file cannot be rewritten or deleted under the view.
  EXPECT_EQ(CreateFileW(u"\\data.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(u"\\data.bin"));
  EXPECT_TRUE(UnmapViewOfFile(view));
  // A second unmap of the same address fails, and only after the unmap does the delete go through.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_TRUE(DeleteFileW(u"\\data.bin"));
}

TEST_F(FileMappingTest, AnEmptyFileCannotBeMapped) {
  qor::test::WriteHostFile(device_.HostPath("\\empty.bin"), "");
  HANDLE file = OpenForMapping(u"\\empty.bin");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // With sizes of 0 and 0 and a zero-length file there is nothing to map, hence
  // ERROR_FILE_INVALID.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
  CloseHandle(file);
}

TEST_F(FileMappingTest, RefusesWhatAReadOnlyMappingCannotDo) {
  qor::test::WriteHostFile(device_.HostPath("\\data.bin"), "abc");
  HANDLE file = OpenForMapping(u"\\data.bin");
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // PAGE_READWRITE needs write access that the handle lacks, and 4096 bytes would need the 3-byte
  // file to grow.
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 4096, nullptr), nullptr);  // beyond the file
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 16, nullptr), nullptr);
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);  // a file handle is not a mapping
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mapping);
  CloseHandle(file);
}

}  // namespace
