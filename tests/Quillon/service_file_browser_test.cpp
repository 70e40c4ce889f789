// The file browser's Save As and folder tree run on the screen as a user meets them: names
// typed, folders opened in the tree with taps and keys, and the question before a file is
// replaced answered on the screen.
#include "browser/browse_dialog.h"
#include "browser/file_name_request.h"
#include "quillon_screen.h"

#include <win/full_screen.h>
#include <win/system_info.h>
#include <win/tree_view.h>
#include <win/window_state.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace qor::test {
namespace {

class FileBrowser : public QuillonScreen {
 protected:
  void SetUp() override {
    QuillonScreen::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories(device_.HostPath("\\My Documents\\Work\\Old"));
    fs::create_directories(device_.HostPath("\\My Documents\\Empty"));
    std::ofstream(device_.HostPath("\\My Documents\\Work\\Report.txt")) << "kept";
    std::ofstream(device_.HostPath("\\My Documents\\Work\\notes.TXT")) << "notes";
    std::ofstream(device_.HostPath("\\My Documents\\Work\\Tool.EXE")) << "tool";
    std::ofstream(device_.HostPath("\\My Documents\\Work\\a.dat")) << "data";
  }

  // The texts of an item's children, in the tree's order.
  std::vector<std::u16string> Children(HWND tree, HTREEITEM item) {
    std::vector<std::u16string> texts;
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
      texts.push_back(ItemText(tree, child));
    return texts;
  }
  std::u16string ItemText(HWND tree, HTREEITEM item) {
    WCHAR text[MAX_PATH] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT | TVIF_HANDLE;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    TreeView_GetItem(tree, &query);
    return text;
  }
  HTREEITEM ChildNamed(HWND tree, HTREEITEM item, const std::u16string& name) {
    for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
      if (ItemText(tree, child) == name) return child;
    return nullptr;
  }
  bool TapItem(HWND tree, HTREEITEM item) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // not a double tap
    RECT rect{};
    std::memcpy(&rect, &item, sizeof item);  // the item goes in, its rectangle comes out
    if (!SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect))) return false;
    return TapAt(tree, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  }
  bool Expanded(HWND tree, HTREEITEM item) {
    TVITEMW query{};
    query.mask = TVIF_STATE | TVIF_HANDLE;
    query.hItem = item;
    TreeView_GetItem(tree, &query);
    return (query.state & TVIS_EXPANDED) != 0;
  }
  // The folder tree run on its own; its answer and choice are kept when it ends.
  void StartBrowse(BrowseMode mode, const char16_t* root, const char16_t* initial) {
    StartRunning([this, mode, root, initial] {
      CBrowseDialog browse(mode, root, initial);
      answer_ = browse.DoModal(nullptr);
      result_ = browse.Result();
    });
  }
  // A key, and what it does on the window thread done.
  bool Press(const std::string& key) { return Key(key) && Idle(); }
  HWND Tree(HWND dialog) { return GetDlgItem(dialog, 100); }

  std::atomic<INT_PTR> answer_{-1};
  std::u16string result_;
};

TEST_F(FileBrowser, SaveAsTakesATypedNameAndATreeFolderAndAsksBeforeReplacing) {
  ASSERT_NO_FATAL_FAILURE(UseScreen(240, 320, 96));
  auto request = std::make_shared<CFileNameRequest>(false, u"txt", u"\\My Documents\\draft.txt", 4,
                                                    u"Text Files\0*.txt\0All Files\0*.*\0", nullptr);
  ASSERT_NO_FATAL_FAILURE(StartRunning([this, request] { answer_ = request->DoModal(nullptr); }));
  const HWND dialog = sheet_;
  EXPECT_EQ(TextOf(dialog), u"Save As");
  const HWND name = GetDlgItem(dialog, 102);
  EXPECT_EQ(TextOf(name), u"draft") << "the initial file's base name";
  EXPECT_TRUE(std::u16string(u"\\My Documents").ends_with(TextOf(GetDlgItem(dialog, 101))))
      << "the documents folder, cut from the left to fit: " << testing::PrintToString(TextOf(GetDlgItem(dialog, 101)));

  ASSERT_NE(GetDlgItem(name, 1001), nullptr);
  ASSERT_TRUE(Tap(GetDlgItem(name, 1001)));
  ASSERT_TRUE(Key("end"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Key("backspace"));
  ASSERT_TRUE(Type("report"));
  // The screen's keys type no '.': it comes as the character a keyboard would send.
  PostMessageW(GetDlgItem(name, 1001), WM_CHAR, u'.', 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(TextOf(name), u"report") << "a file-name field takes no '.'";

  // The folder list opens the folder tree on the current folder.
  ASSERT_TRUE(Tap(GetDlgItem(dialog, 101)));
  const HWND browse = WaitDialog();
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(TextOf(browse), u"Select Folder");
  const HWND tree = Tree(browse);
  const HTREEITEM root = TreeView_GetRoot(tree);
  EXPECT_EQ(ItemText(tree, root), u"\\");
  const HTREEITEM documents = TreeView_GetSelection(tree);
  EXPECT_EQ(ItemText(tree, documents), u"My Documents");
  ASSERT_TRUE(Press("return"));
  EXPECT_EQ(Children(tree, documents), (std::vector<std::u16string>{u"Empty", u"Work"})) << "folders only";
  ASSERT_TRUE(TapItem(tree, ChildNamed(tree, documents, u"Work")));
  const Picture picture = Shot("service_options_select_folder_240x320");
  EXPECT_EQ(picture.Hash(), 763447896920237564u) << "picture changed: see pictures/service_options_select_folder_240x320.png";
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(browse));
  const std::u16string folder = TextOf(GetDlgItem(dialog, 101));
  EXPECT_TRUE(std::u16string(u"\\My Documents\\Work").ends_with(folder) && folder.ends_with(u"\\Work"))
      << "the chosen folder, cut from the left to fit";

  const Picture savePicture = Shot("service_options_save_as_240x320");
  EXPECT_EQ(savePicture.Hash(), 1920018601364425237u) << "picture changed: see pictures/service_options_save_as_240x320.png";

  // Report.txt is there already: the first answer keeps the dialog, the second saves over it.
  ASSERT_TRUE(TapDone());
  EXPECT_EQ(AnswerBox(IDCANCEL), "Save As|\\My Documents\\Work\\Report.txt already exists. Do you want to replace it?");
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(answer_.load(), -1);
  ASSERT_TRUE(TapDone());
  EXPECT_EQ(AnswerBox(IDOK), "Save As|\\My Documents\\Work\\Report.txt already exists. Do you want to replace it?");
  ASSERT_TRUE(Ends());
  EXPECT_EQ(answer_.load(), IDOK);
  EXPECT_EQ(std::u16string(request->File()), u"\\My Documents\\Work\\report.txt");
  EXPECT_EQ(request->FilterIndex(), 0);
}

TEST_F(FileBrowser, SelectFolderOpensTheInitialPathAndEnterOnAFolderWithoutChildrenChoosesIt) {
  ASSERT_NO_FATAL_FAILURE(UseScreen(240, 320, 96));
  ASSERT_NO_FATAL_FAILURE(StartBrowse(BrowseMode::SelectFolder, u"\\", u"\\my documents\\WORK\\old"));
  EXPECT_NE(SHFindMenuBar(sheet_), nullptr) << "Done / Cancel";
  const HWND tree = Tree(sheet_);
  const HTREEITEM old = TreeView_GetSelection(tree);
  EXPECT_EQ(ItemText(tree, old), u"Old") << "opened one folder at a time, whatever the case";
  const HTREEITEM work = TreeView_GetParent(tree, old);
  EXPECT_EQ(Children(tree, work), (std::vector<std::u16string>{u"Old"}));

  // Enter on an open folder closes it (its children go), again opens it, on a leaf ends.
  ASSERT_TRUE(TapItem(tree, work));
  ASSERT_TRUE(Press("return"));
  EXPECT_FALSE(Expanded(tree, work));
  EXPECT_EQ(Children(tree, work), (std::vector<std::u16string>{u""})) << "only the expand button's placeholder";
  ASSERT_TRUE(Press("return"));
  EXPECT_EQ(Children(tree, work), (std::vector<std::u16string>{u"Old"}));
  ASSERT_TRUE(Press("down"));
  ASSERT_TRUE(Press("return"));
  ASSERT_TRUE(Ends());
  EXPECT_EQ(answer_.load(), IDOK);
  EXPECT_EQ(result_, u"\\My Documents\\Work\\Old");
}

// A device older than Windows Mobile 5 (4.21 here) shows the tree with no soft-key bar and hides
// the input-panel button; a current one has its Done / Cancel bar.
TEST_F(FileBrowser, OlderDevicesShowTheTreeWithoutASoftKeyBar) {
  ASSERT_NO_FATAL_FAILURE(UseScreen(240, 320, 96));
  device_settings::Settings settings = device_settings::Current();
  settings.osMajor = 4;
  settings.osMinor = 21;
  settings.osBuild = 1000;
  ASSERT_TRUE(device_settings::Write(settings));
  ASSERT_NO_FATAL_FAILURE(StartBrowse(BrowseMode::SelectFolder, u"\\", u""));
  EXPECT_EQ(SHFindMenuBar(sheet_), nullptr);
  const auto record = window_state::Read(sheet_);
  ASSERT_TRUE(record.has_value());
  EXPECT_NE(record->fullScreen & SHFS_HIDESIPBUTTON, 0u);
  PostMessageW(sheet_, WM_COMMAND, IDOK, 0);  // the task bar's OK
  ASSERT_TRUE(Ends());
  EXPECT_EQ(answer_.load(), IDOK);
}

TEST_F(FileBrowser, EscapeCancelsTheTree) {
  ASSERT_NO_FATAL_FAILURE(UseScreen(240, 320, 96));
  ASSERT_NO_FATAL_FAILURE(StartBrowse(BrowseMode::SelectFolder, u"\\", u""));
  ASSERT_TRUE(Press("escape"));
  ASSERT_TRUE(Ends());
  EXPECT_EQ(answer_.load(), IDCANCEL);
}

TEST_F(FileBrowser, SelectFileListsFoldersThenProgramsThenFilesAndReturnsTheFile) {
  ASSERT_NO_FATAL_FAILURE(UseScreen(240, 320, 96));
  ASSERT_NO_FATAL_FAILURE(StartBrowse(BrowseMode::SelectFile, u"\\My Documents", u"\\My Documents\\Work"));
  EXPECT_EQ(TextOf(sheet_), u"Select File");
  const HWND tree = Tree(sheet_);
  const HTREEITEM root = TreeView_GetRoot(tree);
  EXPECT_EQ(ItemText(tree, root), u"My Documents") << "the top folder's own name";
  const HTREEITEM work = TreeView_GetSelection(tree);
  EXPECT_EQ(ItemText(tree, work), u"Work");
  ASSERT_TRUE(Press("return"));
  EXPECT_EQ(Children(tree, work), (std::vector<std::u16string>{u"Old", u"Tool.EXE", u"a.dat", u"notes.TXT", u"Report.txt"}));
  // A folder holding only files opens too: the files are what is chosen here.
  EXPECT_EQ(Children(tree, ChildNamed(tree, root, u"Empty")), (std::vector<std::u16string>{}));
  ASSERT_TRUE(TapItem(tree, ChildNamed(tree, work, u"notes.TXT")));
  ASSERT_TRUE(Press("return"));
  ASSERT_TRUE(Ends());
  EXPECT_EQ(answer_.load(), IDOK);
  EXPECT_EQ(result_, u"\\My Documents\\Work\\notes.TXT");
}

}  // namespace
}  // namespace qor::test
