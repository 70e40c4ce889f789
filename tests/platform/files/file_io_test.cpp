/*
 * Checks the device's file calls against the Win32 behaviour they follow: creation dispositions
 * and their last errors, one handle's reads, writes, seeks and truncation, access and sharing
 * checks, delete-on-close, read-only files, attributes, bad paths, confinement to the device root,
 * and file times. Each test arranges or inspects files on the host through the fixture's device_,
 * then acts only through the Win32-style calls, so the host reads check independently what those
 * calls did. Paths often differ in case from the host names, so lookup is shown to ignore case.
 */
#include <win/files.h>
#include <win/handle_table.h>
#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "host_files.h"
#include "temp_device.h"

namespace {

using qor::test::ReadHostFile;
using qor::test::WriteHostFile;

class FileIoTest : public qor::test::DeviceTest {
 protected:
  // Gives the host file behind a device path such as \f.txt, for arranging files before a call and
  // reading them after.
  std::filesystem::path Host(const std::string& device) { return device_.HostPath(device); }
};

// One row of the disposition table: whether the file exists before the call, whether a handle
// comes back, and the last error and content that follow.
struct DispositionCase {
  DWORD disposition;
  bool exists;
  bool opens;
  DWORD error;          // last error after the call
  std::string content;  // of the file afterwards ("-" = no file)
};

TEST_F(FileIoTest, CreationDispositionsCreateTruncateOrRefuseAsTheDeviceDoes) {
  // Each row gets its own file, case<n>.txt, so no row sees what an earlier one left.
  // CREATE_ALWAYS and OPEN_ALWAYS on an existing file still succeed but report
  // ERROR_ALREADY_EXISTS, and the rows that expect an empty file are those that create or
  // truncate.
  const DispositionCase cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The trace and the file name show the same n because the increment comes on the next line, so
    // case 3 is case3.txt.
    SCOPED_TRACE("case " + std::to_string(n));
    std::string name = "case" + std::to_string(n++) + ".txt";
    // The file is written lower case on the host and is opened below in upper case, for example
    // \CASE1.TXT, so each existing-file row also checks case-blind lookup.
    if (c.exists) WriteHostFile(device_.Root() / name, "old");
    std::string upper = name;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(ch));
    std::u16string path = u"\\" + qor::device::FromUtf8(upper);
    // Seeding a value that no row expects shows that the call itself set the last error,
    // ERROR_SUCCESS included.
    SetLastError(12345);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
    // Only a real handle is closed; the failing rows have nothing to close.
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // Found through another spelling: an existing name keeps its case, a new one takes the given.
    std::error_code ec;
    bool there = false;
    std::string content;
    // The error_code overload does not throw; if listing fails, the loop runs zero times and the
    // row reads as "-".
    for (const auto& entry : std::filesystem::directory_iterator(device_.Root(), ec)) {
      std::string file = entry.path().filename().string();
      // Lowercasing the host name makes the match case-blind, so the file is found whatever case
      // the device gave it.
      for (auto& ch : file) ch = static_cast<char>(std::tolower(ch));
      if (file == name) {
        there = true;
        content = ReadHostFile(entry.path());
      }
    }
    EXPECT_EQ(there ? content : "-", c.content);
  }
}

// All moves go through one read-write handle, and each step measures from the position the step
// before left.
TEST_F(FileIoTest, WritesReadsSeeksAndTruncatesThroughOneHandle) {
  HANDLE h = CreateFileW(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &written, nullptr));
  EXPECT_EQ(written, 10u);
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);

  // From the end of the ten bytes, 10 - 4 = 6, so the read gets the last four bytes.
  EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "6789");
  // At the end a read succeeds with no bytes.
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);

  EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
  // Two from the start and then one more from there makes 3, and SetEndOfFile cuts the file at
  // that point, leaving "012".
  EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_CURRENT), 3u);
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 3u);

  // Before the start: refused, position kept.
  EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // A zero move from the current position reads the position back, which shows the refused seek
  // left it at 3.
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);

  // A 64-bit move through the high part.
  LONG high = 1;
  // With high = 1 the target is 2^32 + 5, past the 3-byte file; the low 32 bits come back as the
  // result, and the high part is written back through the pointer.
  EXPECT_EQ(SetFilePointer(h, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  // high must be reset, or the old 1 would send this move to 2^32 again.
  high = 0;
  EXPECT_EQ(SetFilePointer(h, 0, &high, FILE_BEGIN), 0u);
  ASSERT_TRUE(CloseHandle(h));
  // Only the three bytes left by the truncation remain; the seek past the end wrote nothing.
  EXPECT_EQ(ReadHostFile(device_.HostPath("\\data.bin")), "012");
}

TEST_F(FileIoTest, HandlesOnlyDoWhatTheirAccessAllows) {
  WriteHostFile(Host("\\f.txt"), "abc");
  // Both handles share reading and writing, so the second open is allowed and only each handle's
  // own access is under test.
  HANDLE reader = CreateFileW(u"\\f.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  // A read-only handle refuses both writing and resizing, and a write-only handle refuses reading,
  // with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(reader));
  HANDLE writer = CreateFileW(u"\\f.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  char c;
  EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
  CloseHandle(writer);
  // Nothing got through either handle, so the host file still holds "abc".
  EXPECT_EQ(ReadHostFile(Host("\\f.txt")), "abc");
}

// The access and share mode of two opens of one file. In most rows the second open is refused when
// either share mode leaves out the other open's access. For example, in case 1 the first reader
// shares only reading, and the second open asks to write. The last row expects an open with no
// access to block nothing.
struct ShareCase {
  DWORD firstAccess, firstShare, secondAccess, secondShare;
  bool allowed;
};

TEST_F(FileIoTest, SecondOpenIsRefusedWhenSharingDoesNotAllowIt) {
  const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  const ShareCase cases[] = {
      {R, SR, R, SR, true},                   // two readers
      {R, SR, W, SR | SW, false},             // reader does not share writing
      {R, SR | SW, W, SR | SW, true},
      {W, SW, R, SR | SW, false},             // the file stream's write mode keeps readers out
      {W, SW, W, SW, true},
      {R, SR, R, 0, false},                   // the newcomer would not share the first reader
      {R | W, SR | SW, R | W, SR | SW, true},  // read-and-write mode twice
      {0, 0, R | W, 0, true},                 // an open without access blocks nobody
  };
  // One file serves every row; both handles are closed before the next row, so no open carries
  // over.
  WriteHostFile(Host("\\shared.txt"), "keep");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    HANDLE first = CreateFileW(u"\\shared.txt", c.firstAccess, c.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The upper-case spelling shows that sharing applies to the same file whatever the spelling.
    HANDLE second = CreateFileW(u"\\SHARED.TXT", c.secondAccess, c.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.allowed);
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
  }
  // A refused CREATE_ALWAYS must not have emptied the file.
  HANDLE reader = CreateFileW(u"\\shared.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The reader shares only reading, so a CREATE_ALWAYS writer is refused; the check after it shows
  // the refusal came before any truncation.
  EXPECT_EQ(CreateFileW(u"\\shared.txt", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_EQ(ReadHostFile(Host("\\shared.txt")), "keep");
}

TEST_F(FileIoTest, CloseHandleEndsTheHandleAndItsSharing) {
  // Share mode 0 keeps out both a second open and a delete while this handle lives.
  HANDLE h = CreateFileW(u"\\x.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileW(u"\\x.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(u"\\x.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ASSERT_TRUE(CloseHandle(h));
  DWORD n;
  // The closed handle value is now stale: writing reports ERROR_INVALID_HANDLE, and GetFileSize
  // gives INVALID_FILE_SIZE.
  EXPECT_FALSE(WriteFile(h, "a", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  // The handle's sharing went with it, so the delete now succeeds.
  EXPECT_TRUE(DeleteFileW(u"\\x.txt"));
}

TEST_F(FileIoTest, DeleteOnCloseRemovesTheFileWhenTheLastHandleGoes) {
  HANDLE h = CreateFileW(u"\\tmp.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The file exists on the host while its only handle is open; closing that handle removes it.
  EXPECT_TRUE(std::filesystem::exists(Host("\\tmp.bin")));
  CloseHandle(h);
  EXPECT_FALSE(std::filesystem::exists(Host("\\tmp.bin")));
}

TEST_F(FileIoTest, ReadOnlyAttributeRefusesWritingAndDeleting) {
  WriteHostFile(Host("\\ro.txt"), "fixed");
  ASSERT_TRUE(SetFileAttributesW(u"\\ro.txt", FILE_ATTRIBUTE_READONLY));
  // Read back through another spelling; the mask lets other attribute bits be present.
  EXPECT_EQ(GetFileAttributesW(u"\\RO.txt") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(CreateFileW(u"\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Even read access is refused with CREATE_ALWAYS, since that disposition would empty the file.
  EXPECT_EQ(CreateFileW(u"\\ro.txt", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(u"\\ro.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadHostFile(Host("\\ro.txt")), "fixed");
  // Clearing the attribute is what lets the delete succeed.
  ASSERT_TRUE(SetFileAttributesW(u"\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(u"\\ro.txt"));
}

TEST_F(FileIoTest, AttributesTellFilesFromFoldersAndMissingNames) {
  WriteHostFile(Host("\\Folder\\file.txt"), "12345");
  // Asked in lower case, the folder's attributes are exactly FILE_ATTRIBUTE_DIRECTORY.
  EXPECT_EQ(GetFileAttributesW(u"\\folder"), FILE_ATTRIBUTE_DIRECTORY);
  DWORD file = GetFileAttributesW(u"\\FOLDER\\FILE.TXT");
  EXPECT_NE(file, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(file & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // A missing name in an existing folder gives ERROR_FILE_NOT_FOUND, and a missing folder on the
  // way gives ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesW(u"\\Folder\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(u"\\Nowhere\\none.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW(u"\\folder\\file.txt", GetFileExInfoStandard, &data));
  // The size is the five bytes written, and a write time that has been set shows a non-zero high
  // half.
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
}

TEST_F(FileIoTest, BadPathsFailCleanly) {
  // A null path gives ERROR_INVALID_PARAMETER; the empty path is checked only for failing.
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateFileW(u"", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  // '|' is refused in a name.
  EXPECT_EQ(CreateFileW(u"\\bad|name.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(CreateFileW(u"\\Missing\\a.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A backslash and 300 characters, well past the 260 of MAX_PATH.
  std::u16string tooLong = u"\\" + std::u16string(300, u'a');
  EXPECT_EQ(CreateFileW(tooLong.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  // Climbing above the root stays inside the device.
  HANDLE h = CreateFileW(u"\\..\\..\\escape.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // The climb stopped at the root, so the file landed directly in Root().
  EXPECT_TRUE(std::filesystem::exists(device_.Root() / "escape.txt"));
  // A folder is not a file.
  EXPECT_EQ(CreateFileW(u"\\Windows", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileIoTest, ARootGivenWithATrailingSlashStillHoldsEveryPathInside) {
  // The device lives in a folder that has a file beside it; no path may reach that file.
  const std::filesystem::path inner = device_.Root() / "inner";
  std::filesystem::create_directories(inner);
  WriteHostFile(device_.Root() / "secret.txt", "secret");
  // From here on, every device path resolves under inner, whose parent holds secret.txt; the
  // trailing slash must not loosen the check.
  qor::device::SetRoot(inner.string() + "/");
  // Three ways to climb: rooted with backslashes, relative, and with forward slashes. Each must
  // stop inside inner, which has no secret.txt, hence ERROR_FILE_NOT_FOUND.
  for (const char16_t* path : {u"\\x\\..\\..\\secret.txt", u"..\\secret.txt", u"/x/../../secret.txt"}) {
    EXPECT_EQ(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(path));
  }
  // The delete attempts left the file beside the root untouched.
  EXPECT_EQ(ReadHostFile(device_.Root() / "secret.txt"), "secret");
}

TEST_F(FileIoTest, FileTimesRoundTrip) {
  HANDLE h = CreateFileW(u"\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // 2008-03-14 15:00:00 UTC
  FILETIME when{0x13209800u, 0x01C885E4u};
  // Only the last write time is set and read; the null pointers leave the creation and access
  // times alone.
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
  FILETIME back{};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &back));
  // Both halves must match exactly, so nothing is rounded off on the way through.
  EXPECT_EQ(back.dwHighDateTime, when.dwHighDateTime);
  EXPECT_EQ(back.dwLowDateTime, when.dwLowDateTime);
  CloseHandle(h);
}

}  // namespace
