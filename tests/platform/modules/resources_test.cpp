/*
 * Tests of resources read from the loaded ModTest.dll and from the program itself. SetUp installs
 * and loads the library and TearDown frees it, so every test starts with a live module_. Bytes
 * goes through FindResourceW, LoadResource, LockResource and SizeofResource in order and copies
 * the data. Load wraps LoadStringW and checks its terminator. Expected bytes come from the fixture
 * files the resources were compiled from.
 */
#include <win/kernel.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fixtures/ids.h"
#include "module_fixture.h"

namespace {

// Reads the whole fixture file in binary. The result is empty if the file cannot be opened.
std::string FixtureBytes(const char* name) {
  std::ifstream in(std::string(QOR_MODULES_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ResourcesTest : public qor::test::ModuleTest {
 protected:
  void SetUp() override {
    InstallLibrary();
    module_ = LoadLibraryW(u"\\Windows\\ModTest.dll");
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  std::string Bytes(LPCWSTR name, LPCWSTR type) {
    HRSRC info = FindResourceW(module_, name, type);
    // The sentinel makes a missing resource show up as a readable mismatch in the failure message.
    if (!info) return "<missing>";
    HGLOBAL data = LoadResource(module_, info);
    const void* bytes = LockResource(data);
    // Resource data carries no terminator, so its length comes from SizeofResource.
    return std::string(static_cast<const char*>(bytes), SizeofResource(module_, info));
  }

  HMODULE module_ = nullptr;
};

// The buffer is filled with '#' so that an unwritten terminator shows. For example, size 6 on the
// greeting gives n = 5 with buffer[5] set to '\0', so the result is "Hello". A size of 0 or less
// still allocates one character so that data() is valid.
std::u16string Load(HMODULE module, UINT id, int size = 256) {
  std::u16string buffer(static_cast<size_t>(size > 0 ? size : 1), u'#');
  int n = LoadStringW(module, id, buffer.data(), size);
  // With size 0, LoadStringW writes nothing, so there is no terminator to check.
  if (size > 0) {
    EXPECT_EQ(buffer[static_cast<size_t>(n)], u'\0');
  }
  return buffer.substr(0, static_cast<size_t>(n));
}

TEST_F(ResourcesTest, StringTableEntriesLoadByIdAcrossBlocks) {
  EXPECT_EQ(Load(module_, IDS_GREETING), u"Hello from the library");
  EXPECT_EQ(Load(module_, IDS_LONG_TEXT), u"first part, second part");
  EXPECT_EQ(Load(module_, 103), u"Temp \u00b0C \"quoted\"\tand tab");
  EXPECT_EQ(Load(module_, IDS_SECOND_BLOCK), u"in another block");
  // Id 0 is an ordinary string id.
  EXPECT_EQ(Load(module_, 0), u"id zero");
  // Missing ids, in a used block and in an unused one.
  EXPECT_EQ(Load(module_, 100), u"");
  EXPECT_EQ(Load(module_, 5000), u"");
}

TEST_F(ResourcesTest, LoadStringTruncatesToTheBuffer) {
  EXPECT_EQ(Load(module_, IDS_GREETING, 6), u"Hello");
  // Room for one character holds only the terminator.
  EXPECT_EQ(Load(module_, IDS_GREETING, 1), u"");
  WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
  // A zero size returns 0 and leaves the buffer untouched.
  EXPECT_EQ(LoadStringW(module_, IDS_GREETING, buffer, 0), 0);
  EXPECT_EQ(buffer[0], u'x');
}

TEST_F(ResourcesTest, RawDataIsFoundByNumberOrName) {
  std::string blob = FixtureBytes("blob.bin");
  // Checks that the fixture was actually read before it is compared.
  ASSERT_EQ(blob.size(), 3000u);
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA), blob);
  // A "#" followed by digits names a resource by number.
  EXPECT_EQ(Bytes(u"#201", RT_RCDATA), blob);
  EXPECT_EQ(Bytes(u"settings", RT_RCDATA), blob);
  EXPECT_EQ(Bytes(u"about", RT_HTML), blob);
  // A type can be a string as well as a predefined number.
  EXPECT_EQ(Bytes(MAKEINTRESOURCE(7), u"skin"), FixtureBytes("pixels.bmp"));
}

TEST_F(ResourcesTest, MissingResourcesSayWhatIsMissing) {
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCE(999), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCE(IDR_BLOB), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResourceW(module_, u"Settings", RT_HTML), nullptr);
  // A resource of one module is not a resource of another.
  HRSRC info = FindResourceW(module_, MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA);
  ASSERT_NE(info, nullptr);
  // An HRSRC belongs to the module it was found in, so the program's handle cannot load it or size
  // it.
  EXPECT_EQ(LoadResource(GetModuleHandleW(nullptr), info), nullptr);
  EXPECT_EQ(SizeofResource(GetModuleHandleW(nullptr), info), 0u);
}

TEST_F(ResourcesTest, BitmapsAreStoredWithoutTheirFileHeader) {
  std::string file = FixtureBytes("pixels.bmp");
  std::string stored = Bytes(MAKEINTRESOURCE(IDB_PIXELS), RT_BITMAP);
  // The 14 bytes cut off are the bitmap file header. The stored data starts at the info header,
  // whose size field reads 40.
  EXPECT_EQ(stored, file.substr(14));
  uint32_t headerSize;
  std::memcpy(&headerSize, stored.data(), 4);
  EXPECT_EQ(headerSize, 40u);
}

TEST_F(ResourcesTest, IconsBecomeAGroupAndItsImages) {
  std::string file = FixtureBytes("app.ico");
  std::string group = Bytes(MAKEINTRESOURCE(IDI_APP), RT_GROUP_ICON);
  // A group is a 6-byte header plus one 14-byte entry per image, here 6 + 28 = 34.
  ASSERT_EQ(group.size(), 6u + 14u * 2u);
  auto word = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(group[at]) |
                                                            (static_cast<unsigned char>(group[at + 1]) << 8)); };
  // Type 1 marks icons, and the count is 2 images.
  EXPECT_EQ(word(2), 1u);
  EXPECT_EQ(word(4), 2u);
  for (size_t i = 0; i < 2; ++i) {
    size_t entry = 6 + 14 * i;
    // Each .ico directory entry is 16 bytes after a 6-byte header. In the group, its first 12
    // bytes are kept, but the 4-byte file offset becomes a 2-byte image id. For i = 1, the group
    // entry is at 20 and the file entry at 22.
    EXPECT_EQ(group.substr(entry, 12), file.substr(6 + 16 * i, 12));  // sizes and depths as in the file
    unsigned imageId = word(entry + 12);
    std::string image = Bytes(MAKEINTRESOURCE(imageId), RT_ICON);
    uint32_t offset;
    std::memcpy(&offset, file.data() + 6 + 16 * i + 12, 4);
    EXPECT_EQ(image, file.substr(offset, image.size()));
    EXPECT_EQ(image.size(), i == 0 ? 40u : 72u);
  }
}

TEST_F(ResourcesTest, TheProgramHasItsOwnResources) {
  // A null module means the program, which has a string 5 that the library lacks.
  EXPECT_EQ(Load(nullptr, 5), u"program string");
  EXPECT_EQ(Load(GetModuleHandleW(nullptr), 5), u"program string");
  EXPECT_EQ(Load(module_, 5), u"");
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCE(9), RT_RCDATA);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, info), 3000u);
}

TEST_F(ResourcesTest, AFreedModulesResourcesAreGone) {
  HMODULE stale = module_;
  // A reload gives TearDown a live handle to free. stale keeps the freed one, which must now be
  // refused.
  ASSERT_TRUE(FreeLibrary(module_));
  module_ = LoadLibraryW(u"\\Windows\\ModTest.dll");  // for TearDown
  EXPECT_EQ(FindResourceW(stale, MAKEINTRESOURCE(IDR_BLOB), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(stale, IDS_GREETING, buffer, 8), 0);
  EXPECT_EQ(Load(module_, IDS_GREETING), u"Hello from the library");
}

}  // namespace
