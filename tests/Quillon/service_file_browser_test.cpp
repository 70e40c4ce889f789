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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 101)), u"\\My Documents") << "the documents folder, whole where it fits";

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
  EXPECT_EQ(folder, u"...\\Work") << "the chosen folder, shortened from the left by whole names to fit";

  const Picture savePicture = Shot("service_options_save_as_240x320");
  EXPECT_EQ(savePicture.Hash(), 8417074946906361658u) << "picture changed: see pictures/service_options_save_as_240x320.png";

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

// Save As and its folder tree at the eight screen shapes, as first shown, kept as pictures and
// pinned: every control of each lies whole inside the dialog and above the soft keys, the title
// strip is painted, and the tree shows the documents folder selected.
struct Shape {
  int width, height, dpi;
  const char* name;
  uint64_t saveAs, folders;
};

class FileBrowserShapes : public FileBrowser, public ::testing::WithParamInterface<Shape> {
 protected:
  // The controls of the dialog that reach out of its client area or under the soft keys.
  static std::vector<std::string> OutOfSight(HWND dialog) {
    RECT client{}, work{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::vector<std::string> out;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      RECT r{};
      GetWindowRect(child, &r);
      // The tree's side borders lie just off the screen's edges.
      const int overhang = child == GetDlgItem(dialog, 100) ? 1 : 0;
      if (r.left < client.left - overhang || r.top < client.top || r.right > client.right + overhang ||
          r.bottom > std::min(client.bottom, work.bottom))
        out.push_back(std::to_string(GetDlgCtrlID(child)) + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    return out;
  }
  // The accent-coloured pixels of the title strip along the dialog's top.
  int TitleInk(const Picture& picture, HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    int ink = 0;
    for (int y = client.top; y < client.top + S(20) && y < picture.height; ++y)
      for (int x = client.left; x < client.right; ++x) {
        const COLORREF c = picture.At(x, y);
        ink += std::abs(GetRValue(c) - 40) <= 24 && std::abs(GetGValue(c) - 86) <= 24 && std::abs(GetBValue(c) - 153) <= 24;
      }
    return ink;
  }
  int S(int px96) const { return (px96 * GetParam().dpi + 48) / 96; }
};

TEST_P(FileBrowserShapes, SaveAsAndItsFolderTreeShowWhole) {
  const Shape& shape = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseScreen(shape.width, shape.height, shape.dpi));
  auto request = std::make_shared<CFileNameRequest>(false, u"txt", u"\\My Documents\\draft.txt", 4,
                                                    u"Text Files\0*.txt\0All Files\0*.*\0", nullptr);
  ASSERT_NO_FATAL_FAILURE(StartRunning([this, request] { answer_ = request->DoModal(nullptr); }));
  const HWND dialog = sheet_;
  ASSERT_TRUE(Idle());
  const Picture saveAs = Shot(std::string("service_options_save_as_open_") + shape.name);
  EXPECT_EQ(saveAs.Hash(), shape.saveAs) << "picture changed: see pictures/service_options_save_as_open_" << shape.name << ".png";
  EXPECT_EQ(OutOfSight(dialog), std::vector<std::string>{}) << "Save As";
  // Its three fields keep the margin on the right that their labels keep on the left.
  RECT client{}, label{};
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (TextOf(child) == u"File Name:") GetWindowRect(child, &label);
  ASSERT_GT(label.right, label.left) << "no \"File Name:\" label";
  for (const int field : {102, 101, 103}) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, field), &r);
    EXPECT_EQ(client.right - r.right, label.left - client.left) << "field " << field << " keeps another margin";
  }
  EXPECT_GT(TitleInk(saveAs, dialog), S(20)) << "no title";

  ASSERT_TRUE(Tap(GetDlgItem(dialog, 101)));
  const HWND browse = WaitDialog();
  ASSERT_NE(browse, nullptr);
  ASSERT_TRUE(Idle());
  const Picture folders = Shot(std::string("service_options_select_folder_open_") + shape.name);
  EXPECT_EQ(folders.Hash(), shape.folders) << "picture changed: see pictures/service_options_select_folder_open_" << shape.name << ".png";
  EXPECT_EQ(OutOfSight(browse), std::vector<std::string>{}) << "Select Folder";
  EXPECT_GT(TitleInk(folders, browse), S(20)) << "no title";
  EXPECT_EQ(ItemText(Tree(browse), TreeView_GetSelection(Tree(browse))), u"My Documents");
  ASSERT_TRUE(Press("escape"));
  EXPECT_FALSE(IsWindow(browse));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Ends());
  EXPECT_EQ(answer_.load(), IDCANCEL);
}

// A folder too long for the Save As field shows its end by whole names after "...": never a name
// cut in two, which reads as another folder ("y Documents\Work"). Where the whole path fits it
// shows whole. Its text fits left of the field's arrow.
TEST_P(FileBrowserShapes, SaveAsShowsItsFolderByWholeNames) {
  const Shape& shape = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseScreen(shape.width, shape.height, shape.dpi));
  const std::u16string folder = u"\\My Documents\\Weather Office Letters\\2026\\Drafts";
  std::filesystem::create_directories(device_.HostPath("\\My Documents\\Weather Office Letters\\2026\\Drafts"));
  auto request = std::make_shared<CFileNameRequest>(false, u"txt", (folder + u"\\draft.txt").c_str(), 4,
                                                    u"Text Files\0*.txt\0All Files\0*.*\0", nullptr);
  ASSERT_NO_FATAL_FAILURE(StartRunning([this, request] { answer_ = request->DoModal(nullptr); }));
  const HWND dialog = sheet_;
  ASSERT_TRUE(Idle());
  const HWND field = GetDlgItem(dialog, 101);
  const std::u16string shown = TextOf(field);
  Shot(std::string("service_options_save_as_deep_") + shape.name);
  const std::string readable(shown.begin(), shown.end());
  EXPECT_TRUE(shown == folder || (shown.starts_with(u"...\\") && folder.ends_with(shown.substr(3))))
      << "\"" << readable << "\" is neither the folder nor its end by whole names";
  RECT inside{};
  GetClientRect(field, &inside);
  HDC dc = GetDC(field);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(field, dc);
  EXPECT_LE(extent.cx, inside.right - inside.bottom) << "\"" << readable << "\" runs under the arrow";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Ends());
}

INSTANTIATE_TEST_SUITE_P(Shapes, FileBrowserShapes,
                         ::testing::Values(Shape{240, 320, 96, "240x320", 11064397666780505803ull, 6067220388473172080ull}, Shape{480, 640, 192, "480x640", 15490994726977883393ull, 16618294658482230851ull},
                                           Shape{320, 240, 96, "320x240", 986538031648082933ull, 15505618182967396608ull}, Shape{640, 480, 192, "640x480", 1979050368980442291ull, 18070794463561920531ull},
                                           Shape{240, 240, 96, "240x240", 8692626155562176971ull, 14488506656333306224ull}, Shape{480, 480, 192, "480x480", 7597264470043480321ull, 14425531705032581699ull},
                                           Shape{320, 320, 131, "320x320", 10334481941179333360ull, 643383731687199970ull}, Shape{480, 800, 192, "480x800", 5407651535390460161ull, 4015166082202176067ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
