/*
 * Checks how device paths map to host files under the device root. Existing components are matched
 * ignoring case, and ".." can never climb above the root, however the root was set. The checks
 * also cover the reverse mapping, the per-process socket folders with their permissions, UTF-8
 * conversion with U+FFFD replacement, and case folding beyond ASCII. The fixtures build their
 * files under device_.Root().
 */
#include <temp_device.h>
#include <win/device.h>
#include <win/device_paths.h>
#include <win/device_sockets.h>

#include <sys/stat.h>

#include <fstream>

namespace {

using qor::device::FromUtf8;
using qor::device::HostPath;
using qor::device::ToUtf8;

class DevicePathsTest : public qor::test::DeviceTest {};

TEST_F(DevicePathsTest, ExistingComponentsAreFoundIgnoringCase) {
  std::filesystem::create_directories(device_.Root() / "Program Files" / "Qor Weather");
  // Writes a byte so that the file exists on disk for the lookup.
  std::ofstream(device_.Root() / "Windows" / "Ambrel.dll") << "x";

  // The result takes the on-disk spelling, not the spelling given.
  EXPECT_EQ(HostPath(u"\\windows\\AMBREL.DLL"), device_.Root() / "Windows" / "Ambrel.dll");
  EXPECT_EQ(HostPath(u"\\PROGRAM FILES\\qor weather\\Nimbra.exe"),
            device_.Root() / "Program Files" / "Qor Weather" / "Nimbra.exe");
  // A missing component keeps the spelling given, and so do the components after it.
  EXPECT_EQ(HostPath(u"\\windows\\New\\File.TXT"), device_.Root() / "Windows" / "New" / "File.TXT");
}

TEST_F(DevicePathsTest, PathsNeverLeaveTheDeviceRoot) {
  // ".." at the root stays at the root, so "\..\..\etc\passwd" maps to root/etc/passwd.
  EXPECT_EQ(HostPath(u"\\..\\..\\etc\\passwd"), device_.Root() / "etc" / "passwd");
  // Relative paths and forward slashes are accepted, and "." is dropped.
  EXPECT_EQ(HostPath(u"Windows/./x"), device_.Root() / "Windows" / "x");
  EXPECT_EQ(HostPath(u"\\"), device_.Root());
}

TEST_F(DevicePathsTest, NoSpellingOfAPathLeavesTheRootHoweverTheRootIsGiven) {
  const std::filesystem::path root = device_.Root();
  std::filesystem::create_directories(root / "Windows" / "Fonts");
  const std::string plain = root.string();
  // Five spellings of one root, with trailing slashes, "." and ".." in them. Each must settle to
  // the same Root().
  const std::filesystem::path givenRoots[] = {plain, plain + "/", plain + "//", plain + "/./", plain + "/Windows/.."};
  const char16_t* escapes[] = {
      u"\\..\\secret.txt",          u"..\\secret.txt",
      u"/../secret.txt",              u"\\x\\..\\..\\secret.txt",
      u"x/../../secret.txt",          u"\\.\\..\\.\\..\\secret.txt",
      u"\\Windows\\..\\..\\secret.txt", u"\\Windows\\Fonts\\..\\..\\..\\..\\secret.txt",
      u"\\..\\\\..//..\\secret.txt",    u"\\windows\\FONTS\\..\\..\\..\\secret.txt",
  };
  for (const auto& given : givenRoots) {
    qor::device::SetRoot(given);
    EXPECT_EQ(qor::device::Root(), root) << given;
    for (const char16_t* path : escapes)
      EXPECT_EQ(HostPath(path), root / "secret.txt") << given << " " << ToUtf8(path);
    // Climbing past the root stops at the root.
    EXPECT_EQ(HostPath(u"\\Windows\\..\\.."), root) << given;
    // "x" is removed by "..", and the rest then matches the existing folders ignoring case.
    EXPECT_EQ(HostPath(u"\\x\\..\\windows\\fonts"), root / "Windows" / "Fonts") << given;
  }
}

TEST_F(DevicePathsTest, DevicePathOfHostPath) {
  EXPECT_EQ(qor::device::DevicePath(device_.Root() / "Windows" / "Pellick.exe"), u"\\Windows\\Pellick.exe");
  // A host path outside the root has no device path and gives the empty string.
  EXPECT_EQ(qor::device::DevicePath("/definitely/elsewhere"), u"");
}

// A process's socket folder is made with the device's run folder when nothing made that yet (a
// program whose first act is to make a window); a device that is gone gets neither.
TEST_F(DevicePathsTest, ASocketFolderComesWithTheRunFolderButNeverWithTheDevice) {
  const std::filesystem::path fresh = device_.Root() / "fresh";
  std::filesystem::create_directories(fresh);
  const std::filesystem::path socket = qor::device::ProcessSocketPath(fresh, 4242);
  ASSERT_FALSE(socket.empty());
  EXPECT_TRUE(qor::device::MakeSocketFolder(fresh, socket));
  for (const std::filesystem::path& folder : {socket.parent_path(), socket.parent_path().parent_path()}) {
    struct stat st {};
    // lstat, so a symbolic link in place of a folder would not pass as a directory. Both the
    // socket's folder and its parent must be mode 0700.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  const std::filesystem::path gone = device_.Root() / "gone";
  // Making the socket folder fails for a root that does not exist, and the root is not created.
  EXPECT_FALSE(qor::device::MakeSocketFolder(gone, qor::device::ProcessSocketPath(gone, 4242)));
  EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST(Utf8Conversion, RoundTripsAndReplacesInvalidSequences) {
  // Covers one- and two-byte UTF-8 and a character outside the BMP, which takes a surrogate pair
  // in UTF-16.
  const std::u16string text = u"Z\u00fcrich \u65e5\u672c \U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);

  struct Case { std::string bytes; std::u16string expected; };
  // Each undecodable byte becomes one U+FFFD. For example, the three bytes of the encoded
  // surrogate give three.
  const Case cases[] = {
      {"\xC3", u"\uFFFD"},                      // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"a\xFF" "b", u"a\uFFFDb"},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.expected) << c.bytes;
  // A lone surrogate becomes U+FFFD, encoded as three bytes.
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(CaseFolding, FoldsBeyondAscii) {
  // Latin with a diaeresis and Cyrillic letters compare equal across case.
  EXPECT_TRUE(qor::device::EqualsIgnoreCase(u"\u00C4RGER", u"\u00e4rger"));
  EXPECT_TRUE(qor::device::EqualsIgnoreCase(u"\u0416", u"\u0436"));
  EXPECT_FALSE(qor::device::EqualsIgnoreCase(u"abc", u"abd"));
}

}  // namespace
