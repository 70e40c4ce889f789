/*
 * Tests the device file API (move, copy, delete, and creating and removing folders) against a
 * temporary device whose files live in a host folder. Each test seeds host files directly through
 * WriteHostFile and Host. It then calls the Win32-style function with a device path and checks the
 * return value and GetLastError. Finally it checks the host names or contents that result. Device
 * paths match names without regard to case, while host names keep the case they were stored with,
 * so Names compares exact host spellings. A fresh device root already holds a Windows folder, as
 * the expected root listings show.
 */
#include <win/files.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host_files.h"
#include "temp_device.h"

namespace {

using qor::test::ReadHostFile;
using qor::test::WriteHostFile;

class FileOperationsTest : public qor::test::DeviceTest {
 protected:
  // Maps a device path such as "\\Sub\\B.txt" to where it lives in the host folder that backs the
  // test device.
  std::filesystem::path Host(const std::string& device) { return device_.HostPath(device); }
  // Names in a host folder, as stored (with their case).
  std::vector<std::string> Names(const std::string& deviceFolder) {
    std::vector<std::string> names;
    // Only the direct entries of the folder are listed, not what its subfolders hold.
    for (const auto& e : std::filesystem::directory_iterator(Host(deviceFolder))) names.push_back(e.path().filename().string());
    // directory_iterator order is unspecified, so the names are sorted first. std::sort compares
    // bytes, so upper-case names come first: "Dst.txt", "Windows", "src.txt".
    std::sort(names.begin(), names.end());
    return names;
  }
};

// One MoveFileW call and its expected result; error is checked only when ok is false.
struct MoveCase {
  const char16_t* from;
  const char16_t* to;
  bool ok;
  DWORD error;
};

TEST_F(FileOperationsTest, MoveFileRefusesExistingTargetsAndMissingFolders) {
  // The cases run in order and build on each other: the first creates \Sub\moved.txt, which later
  // cases use as their source. The second finds it as MOVED.TXT and is refused because B.txt
  // already exists.
  const MoveCase cases[] = {
      {u"\\a.txt", u"\\Sub\\moved.txt", true, 0},
      {u"\\Sub\\MOVED.TXT", u"\\Sub\\b.txt", false, ERROR_ALREADY_EXISTS},  // b exists, under another case
      {u"\\none.txt", u"\\x.txt", false, ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\none.txt", u"\\x.txt", false, ERROR_PATH_NOT_FOUND},
      {u"\\Sub\\moved.txt", u"\\Nowhere\\x.txt", false, ERROR_PATH_NOT_FOUND},
      {u"\\Sub\\moved.txt", u"\\Sub\\bad?.txt", false, ERROR_INVALID_NAME},
  };
  WriteHostFile(Host("\\a.txt"), "A");
  WriteHostFile(Host("\\Sub\\B.txt"), "B");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    // Clearing the code keeps an error left by an earlier case from matching this case's
    // expectation.
    SetLastError(0);
    EXPECT_EQ(MoveFileW(c.from, c.to), c.ok ? TRUE : FALSE);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // Only the first case changed anything; every refused move left the folder as it was.
  EXPECT_EQ(Names("\\Sub"), (std::vector<std::string>{"B.txt", "moved.txt"}));
  EXPECT_EQ(ReadHostFile(Host("\\Sub\\moved.txt")), "A");
  EXPECT_EQ(ReadHostFile(Host("\\Sub\\B.txt")), "B");
}

TEST_F(FileOperationsTest, MoveFileChangesOnlyTheCaseOfAName) {
  WriteHostFile(Host("\\readme.txt"), "R");
  // A target that differs from the source only in case is not treated as a clash with itself. The
  // host entry is renamed, so only "ReadMe.TXT" remains.
  ASSERT_TRUE(MoveFileW(u"\\readme.txt", u"\\ReadMe.TXT"));
  EXPECT_EQ(Names("\\"), (std::vector<std::string>{"ReadMe.TXT", "Windows"}));
}

TEST_F(FileOperationsTest, MoveFileMovesFoldersButNotIntoThemselves) {
  WriteHostFile(Host("\\Cache\\Images\\1.bin"), "one");
  // "\\cache" finds the host folder "Cache", and the whole tree moves with it.
  ASSERT_TRUE(MoveFileW(u"\\cache", u"\\Windows\\Cache2"));
  EXPECT_EQ(ReadHostFile(Host("\\Windows\\Cache2\\Images\\1.bin")), "one");
  // Moving a folder into its own subtree is refused with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(MoveFileW(u"\\Windows\\Cache2", u"\\Windows\\Cache2\\Images\\Inner"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The root itself cannot be moved; no error code is checked here.
  EXPECT_FALSE(MoveFileW(u"\\", u"\\Other"));
}

TEST_F(FileOperationsTest, MoveFileRefusesAFileThatIsOpenWithoutDeleteSharing) {
  WriteHostFile(Host("\\open.txt"), "O");
  // The handle shares only reading, not deletion, so a move of the file must wait until it is
  // closed.
  HANDLE h = CreateFileW(u"\\open.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileW(u"\\open.txt", u"\\closed.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  EXPECT_TRUE(MoveFileW(u"\\open.txt", u"\\closed.txt"));
}

// A storage card: a folder of the device on another host file system, where rename cannot go.
TEST_F(FileOperationsTest, MoveFileWorksAcrossFileSystems) {
  // mkdtemp replaces the XXXXXX in place, hence the writable string. If it fails, nothing was
  // created and the test skips.
  std::string pattern = "/dev/shm/qor-card-XXXXXX";
  if (!mkdtemp(pattern.data())) GTEST_SKIP() << "no second file system to move to";
  std::filesystem::path card = pattern;
  struct stat a, b;
  // If st_dev is the same for both, a plain rename would succeed and the cross-file-system path
  // would go untested, so the folder is removed and the test skips.
  if (::stat(card.c_str(), &a) != 0 || ::stat(device_.Root().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    std::filesystem::remove_all(card);
    GTEST_SKIP() << "/dev/shm is on the same file system as the device";
  }
  // The symlink makes the card folder appear at the device root as "Storage Card".
  std::filesystem::create_directory_symlink(card, device_.Root() / "Storage Card");
  WriteHostFile(Host("\\file.txt"), "file");
  WriteHostFile(Host("\\Tree\\Deep\\leaf.txt"), "leaf");

  EXPECT_TRUE(MoveFileW(u"\\file.txt", u"\\Storage Card\\file.txt"));
  // Names in a different case still resolve on both sides, and a whole folder tree crosses over.
  EXPECT_TRUE(MoveFileW(u"\\tree", u"\\storage card\\Tree"));
  EXPECT_EQ(ReadHostFile(card / "file.txt"), "file");
  EXPECT_EQ(ReadHostFile(card / "Tree" / "Deep" / "leaf.txt"), "leaf");
  // A move across file systems leaves no source behind, just as a rename does.
  EXPECT_FALSE(std::filesystem::exists(Host("\\file.txt")));
  EXPECT_FALSE(std::filesystem::exists(Host("\\Tree")));
  // And back, refusing an existing target there as well.
  WriteHostFile(Host("\\file.txt"), "new");
  // The existing target is refused even when it is reached from the card and named in a different
  // case.
  EXPECT_FALSE(MoveFileW(u"\\Storage Card\\file.txt", u"\\FILE.TXT"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileW(u"\\Storage Card\\file.txt", u"\\back.txt"));
  EXPECT_EQ(ReadHostFile(Host("\\back.txt")), "file");
  std::filesystem::remove_all(card);
}

TEST_F(FileOperationsTest, CopyFileHonoursFailIfExistsAndKeepsTheTargetsName) {
  WriteHostFile(Host("\\src.txt"), "source");
  WriteHostFile(Host("\\Dst.txt"), "old target");
  // With fail-if-exists set, an existing target, matched here despite its case, gives
  // ERROR_FILE_EXISTS, not the ERROR_ALREADY_EXISTS that MoveFileW reports. The old content is
  // kept.
  EXPECT_FALSE(CopyFileW(u"\\src.txt", u"\\DST.TXT", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadHostFile(Host("\\Dst.txt")), "old target");

  EXPECT_TRUE(CopyFileW(u"\\src.txt", u"\\DST.TXT", FALSE));
  EXPECT_EQ(ReadHostFile(Host("\\Dst.txt")), "source");
  // Overwriting keeps the existing host name "Dst.txt" rather than the spelling "DST.TXT" passed
  // in.
  EXPECT_EQ(Names("\\"), (std::vector<std::string>{"Dst.txt", "Windows", "src.txt"}));

  // Fail-if-exists only matters when the target already exists.
  EXPECT_TRUE(CopyFileW(u"\\src.txt", u"\\Windows\\fresh.txt", TRUE));
  EXPECT_EQ(ReadHostFile(Host("\\Windows\\fresh.txt")), "source");
}

// Each case must fail and leave no trace. Copying a folder is access denied, and copying a file
// onto itself in another case is a sharing violation.
TEST_F(FileOperationsTest, CopyFileFailuresLeaveEverythingAsItWas) {
  WriteHostFile(Host("\\src.txt"), "source");
  WriteHostFile(Host("\\busy.txt"), "busy");
  struct Case {
    const char16_t* from;
    const char16_t* to;
    DWORD error;
  } cases[] = {
      {u"\\none.txt", u"\\x.txt", ERROR_FILE_NOT_FOUND},
      {u"\\Windows", u"\\x.txt", ERROR_ACCESS_DENIED},
      {u"\\src.txt", u"\\Nowhere\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"\\src.txt", u"\\SRC.txt", ERROR_SHARING_VIOLATION},   // onto itself
      {u"\\src.txt", u"\\busy.txt", ERROR_SHARING_VIOLATION},  // target open without write sharing
  };
  // busy.txt is held with read sharing only, so opening it to write the copy is refused.
  HANDLE h = CreateFileW(u"\\busy.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  for (const auto& c : cases) {
    EXPECT_FALSE(CopyFileW(c.from, c.to, FALSE));
    EXPECT_EQ(GetLastError(), c.error);
  }
  CloseHandle(h);
  // No x.txt appeared, and neither file changed.
  EXPECT_EQ(Names("\\"), (std::vector<std::string>{"Windows", "busy.txt", "src.txt"}));
  EXPECT_EQ(ReadHostFile(Host("\\busy.txt")), "busy");
  EXPECT_EQ(ReadHostFile(Host("\\src.txt")), "source");
}

TEST_F(FileOperationsTest, DeleteFileRefusesFoldersAndMissingFiles) {
  WriteHostFile(Host("\\Dir\\f.txt"), "f");
  // DeleteFileW removes files only; on a folder it gives ERROR_ACCESS_DENIED.
  EXPECT_FALSE(DeleteFileW(u"\\Dir"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(u"\\Dir\\none.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Both the folder part and the file part match without regard to case.
  EXPECT_TRUE(DeleteFileW(u"\\DIR\\F.TXT"));
  EXPECT_FALSE(std::filesystem::exists(Host("\\Dir\\f.txt")));
}

TEST_F(FileOperationsTest, FoldersAreCreatedOnceAndRemovedOnlyWhenEmpty) {
  EXPECT_TRUE(CreateDirectoryW(u"\\Data", nullptr));
  // A folder that exists under another case counts as existing.
  EXPECT_FALSE(CreateDirectoryW(u"\\DATA", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The parent must exist; missing folders along the path are not created.
  EXPECT_FALSE(CreateDirectoryW(u"\\Missing\\Data", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // "\\data" resolves to the existing "Data", so Inner is made inside it on the host.
  EXPECT_TRUE(CreateDirectoryW(u"\\data\\Inner", nullptr));
  EXPECT_TRUE(std::filesystem::is_directory(Host("\\Data\\Inner")));
  WriteHostFile(Host("\\Data\\file.txt"), "x");
  // A file of the same name also blocks a new folder.
  EXPECT_FALSE(CreateDirectoryW(u"\\Data\\file.txt", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  // Data still holds Inner and file.txt.
  EXPECT_FALSE(RemoveDirectoryW(u"\\Data"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // Naming a file gives ERROR_DIRECTORY.
  EXPECT_FALSE(RemoveDirectoryW(u"\\Data\\file.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // The root cannot be removed; no error code is checked.
  EXPECT_FALSE(RemoveDirectoryW(u"\\"));
  EXPECT_FALSE(RemoveDirectoryW(u"\\Nothing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Data is emptied first, Inner and then file.txt, and only after that can it be removed.
  EXPECT_TRUE(RemoveDirectoryW(u"\\DATA\\INNER"));
  EXPECT_TRUE(DeleteFileW(u"\\Data\\file.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"\\data"));
  EXPECT_FALSE(std::filesystem::exists(Host("\\Data")));
}

}  // namespace
