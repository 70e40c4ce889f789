// The pieces of the service options program's dialogs that hold no screen: the city code types
// a new source offers, the file-name characters, the file browser's folder listing and walking,
// and the file-name request's buffers.
#include "browser/file_name_request.h"
#include "browser/folder_listing.h"
#include "controls/file_name_text.h"
#include "controls/service_controls.h"
#include "dialogs/code_types.h"
#include "dialogs/new_source_dialog.h"
#include "temp_device.h"

#include <win/controls.h>

#include <gtest/gtest.h>

#include <fstream>

namespace qor::test {
namespace {

// One row of the code-type table: kind, mask and defaultType go in; offered is the expected list
// of type numbers and selected is an index into that list, not a type number, so default 2 with
// offered {1, 2, 32} gives 1.
struct CodeTypeCase {
  const char* what;
  INT32 kind;
  // Each set bit offers the type of that number, so 0b0110 offers 1 and 2; 32 is appended in every
  // case.
  UINT32 mask;
  INT32 defaultType;
  std::vector<int> offered;
  int selected;
};

// In the last case, 0x8000'0F80 sets bits 7 to 11 and 31, but only 31 has a text, so the list is
// {31, 32}; CodeTypeText(7) returning null below agrees with this.
TEST(NewSourceCodeTypes, OfferedByKindMaskAndDefault) {
  const CodeTypeCase cases[] = {
      {"a template declaring nothing offers every type with a text", 1, 0, 3, {0, 1, 2, 3, 4, 5, 6, 31, 32}, 3},
      {"a library declaring nothing offers only Custom", 0, 0, -1, {32}, 0},
      {"a library's bits, Custom always", 0, 0b0110, 1, {1, 2, 32}, 0},
      {"the default when offered", 0, 0b0110, 2, {1, 2, 32}, 1},
      {"the first when the default is not offered", 0, 0b0110, 5, {1, 2, 32}, 0},
      {"types without a text are never offered", 0, 0x8000'0F80u, 31, {31, 32}, 0},
  };
  // Each expectation streams the case's `what`, so a failure names its row.
  for (const auto& c : cases) {
    const OfferedCodeTypes offered = OfferCodeTypes(c.kind, c.mask, c.defaultType);
    EXPECT_EQ(offered.types, c.offered) << c.what;
    EXPECT_EQ(offered.selected, c.selected) << c.what;
  }
  EXPECT_EQ(std::u16string(CodeTypeText(5)), u"Country, State, City");
  EXPECT_EQ(std::u16string(CodeTypeText(31)), u"QorID");
  EXPECT_EQ(CodeTypeText(7), nullptr);
}

TEST(NewSourceName, AChosenFileSuggestsItsBaseName) {
  // The base name drops everything up to the last backslash and from the last dot, so only the
  // final extension goes ("Foo.bar.dll" gives "Foo.bar"); with no dot after the last backslash,
  // the path comes back whole.
  EXPECT_EQ(FileBaseName(u"\\Templates\\Foo.tpl"), CString(u"Foo"));
  EXPECT_EQ(FileBaseName(u"\\My.Files\\Foo.bar.dll"), CString(u"Foo.bar"));
  EXPECT_EQ(FileBaseName(u"\\My.Files\\Foo"), CString(u"\\My.Files\\Foo")) << "no dot after the last backslash";
}

TEST(FileNameCharacters, LettersDigitsUnderscoreBlankBackspaceAndAbove128) {
  std::u16string valid, invalid;
  // Codes 0 to 300 are tried in ascending order, so `expected` is built in the same order:
  // backspace (8), blank (32), the digits, the capitals, '_' (95), the small letters, then 129 to
  // 300, with 128 left out.
  for (int c = 0; c <= 300; ++c) (IsValidFileNameChar(static_cast<WCHAR>(c)) ? valid : invalid) += static_cast<char16_t>(c);
  std::u16string expected = u"\b ";
  expected += u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
  for (int c = 129; c <= 300; ++c) expected += static_cast<char16_t>(c);
  EXPECT_EQ(valid, expected);
  EXPECT_FALSE(IsValidFileNameChar(128));
  EXPECT_FALSE(IsValidFileNameChar(u'.'));
}

class FileNameEditTest : public DeviceTest {
 protected:
  // A parentless popup EDIT; the ASSERT in SetUp stops the test before any body runs without a
  // window.
  void SetUp() override {
    edit_ = CreateWindowExW(0, u"EDIT", u"", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
  }
  void TearDown() override { DestroyWindow(edit_); }
  std::u16string Text() {
    // Text longer than 299 characters comes back cut, which none of these tests reach.
    WCHAR text[300] = {};
    GetWindowTextW(edit_, text, 300);
    return text;
  }
  HWND edit_ = nullptr;
};

TEST_F(FileNameEditTest, TypedCharactersThatNoFileNameHoldsAreDropped) {
  CFileNameEdit filter;
  ASSERT_TRUE(filter.SubclassWindow(edit_));
  // The lParam of 1 is a repeat count of one per character.
  for (char16_t c : std::u16string(u"a.b-c")) SendMessageW(edit_, WM_CHAR, c, 1);
  EXPECT_EQ(Text(), u"abc");
  filter.UnsubclassWindow();
}

TEST_F(FileNameEditTest, FilteringKeepsTheSelectionOnTheSameCharacters) {
  SetWindowTextW(edit_, u"a.b-cd");
  // '.' at 1 and '-' at 3 both lie before the selection, so removing them moves 4..6 to 2..4.
  SendMessageW(edit_, EM_SETSEL, 4, 6);  // "cd"
  FilterFileName(edit_);
  EXPECT_EQ(Text(), u"abcd");
  DWORD start = 0, end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 4u);
}

TEST_F(FileNameEditTest, AnActionKeyControlWantsEveryKeyAndKeepsItsOwnBehaviour) {
  EXPECT_FALSE(SubclassActionKey(nullptr));
  ASSERT_TRUE(SubclassActionKey(edit_));
  // A repeated subclass still reports success.
  ASSERT_TRUE(SubclassActionKey(edit_)) << "a second time changes nothing";
  EXPECT_EQ(SendMessageW(edit_, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
  SendMessageW(edit_, WM_CHAR, u'x', 1);
  EXPECT_EQ(Text(), u"x");
}

class FolderListingTest : public DeviceTest {
 protected:
  // Device paths go to host paths through device_; a file gets its parent folders and holds "x".
  void Make(const std::string& devicePath, bool folder = false) {
    const auto host = device_.HostPath(devicePath);
    if (folder) {
      std::filesystem::create_directories(host);
    } else {
      std::filesystem::create_directories(host.parent_path());
      std::ofstream(host) << "x";
    }
  }
  static std::vector<std::u16string> Names(const std::vector<FolderEntry>& entries) {
    std::vector<std::u16string> names;
    // The d:/f: prefix lets one vector compare each entry's kind and order.
    for (const auto& e : entries) names.push_back((e.folder ? u"d:" : u"f:") + e.name);
    return names;
  }
};

TEST_F(FolderListingTest, FoldersFirstThenTheFilesOfTheType) {
  // Zed exists only as the parent of x.dll, yet it is listed as a folder; matching is case-blind
  // and sorting puts A.DLL before b.dll.
  for (const char* f : {"\\Src\\b.dll", "\\Src\\A.DLL", "\\Src\\c.tpl", "\\Src\\readme", "\\Src\\Zed\\x.dll"}) Make(f);
  Make("\\Src\\Alpha", true);
  EXPECT_EQ(Names(ListFolder(u"\\Src\\", u"*.dll", true)),
            (std::vector<std::u16string>{u"d:Alpha", u"d:Zed", u"f:A.DLL", u"f:b.dll"}));
  EXPECT_EQ(Names(ListFolder(u"\\Src\\", u"*.*", true)),
            (std::vector<std::u16string>{u"d:Alpha", u"d:Zed", u"f:A.DLL", u"f:b.dll", u"f:c.tpl", u"f:readme"}))
      << "\"*.*\" takes names without a dot too";
  EXPECT_EQ(Names(ListFolder(u"\\Src\\", u"*.tpl;*.dll;b.*", false)),
            (std::vector<std::u16string>{u"f:A.DLL", u"f:b.dll", u"f:c.tpl"}))
      << "without folders; a file two patterns match once";
  // A missing folder gives an empty list rather than a failure.
  EXPECT_TRUE(ListFolder(u"\\Nowhere\\", u"*.*", true).empty());
}

TEST_F(FolderListingTest, UpAndTheFolderToStartIn) {
  // Parents keep their trailing backslash, and the root is its own parent.
  EXPECT_EQ(ParentFolder(u"\\Windows\\Fonts\\"), u"\\Windows\\");
  EXPECT_EQ(ParentFolder(u"\\Windows\\"), u"\\");
  EXPECT_EQ(ParentFolder(u"\\"), u"\\");
  Make("\\Windows\\a.dll");
  EXPECT_EQ(StartFolder(u"\\Windows\\a.dll"), u"\\Windows\\");
  EXPECT_EQ(StartFolder(u"\\a.dll"), u"\\");
  EXPECT_EQ(StartFolder(u""), u"\\My Documents\\") << "no initial file: the documents folder";
  EXPECT_EQ(StartFolder(u"\\Gone\\a.dll"), u"\\My Documents\\");
}

TEST(FileNameRequest, TheFilterBecomesItsPairsAndTheInitialFileIsCutTo259) {
  const char16_t filter[] = u"Sources\0*.dll\0All Files\0*.*\0";
  // 1 + 300 characters, so File() must show the cut to 259.
  std::u16string longPath = u"\\" + std::u16string(300, u'a');
  CFileNameRequest request(true, u"dll", longPath.c_str(), 4, filter, nullptr);
  EXPECT_EQ(request.Filter(), (FileFilter{{u"Sources", u"*.dll"}, {u"All Files", u"*.*"}}));
  EXPECT_EQ(std::u16string(request.File()).size(), 259u);
  // A null initial file and a null filter give an empty file and no pairs.
  CFileNameRequest none(true, u"dll", nullptr, 4, nullptr, nullptr);
  EXPECT_TRUE(none.Filter().empty());
  EXPECT_EQ(std::u16string(none.File()), u"");
}

}  // namespace
}  // namespace qor::test
