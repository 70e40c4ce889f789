// The folder chooser's tree over a fixture folder: items' paths, which folders get an expansion
// button, the order of folders and files, the walk to the start folder, and which paths the
// chooser may end with.
#include "dialogs/folder_tree.h"

#include "temp_device.h"

#include <windows.h>
#include <win/controls.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qor::test {
namespace {

class FolderTree : public DeviceTest {
 protected:
  void SetUp() override {
    for (const char* folder : {"Temp/Deep/Inner", "Temp/Maps", "Temp/Only Files"})
      std::filesystem::create_directories(device_.HostPath(folder));
    for (const char* file : {"Temp/Only Files/a.txt", "Temp/Maps/x.gpx", "Temp/b.GPX", "Temp/c.txt"})
      std::ofstream(device_.HostPath(file)) << "x";
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    parent_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    tree_ = CreateWindowExW(0, WC_TREEVIEW, u"", WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES, 0, 0, 200, 200, parent_,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(tree_, nullptr);
    root_ = InsertFolderTreeItem(tree_, TVI_ROOT, u"\\", 0, kFolderWithContent);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HTREEITEM Child(HTREEITEM parent, const std::u16string& name) {
    if (HasPlaceholder(tree_, parent)) FillFolderTreeItem(tree_, parent, extensions_);
    for (HTREEITEM item = TreeView_GetChild(tree_, parent); item; item = TreeView_GetNextSibling(tree_, item))
      if (Name(item) == name) return item;
    return nullptr;
  }
  std::u16string Name(HTREEITEM item) { return FolderTreeItemText(tree_, item); }
  // The children's names, "+" after a name whose item shows an expansion button.
  std::vector<std::u16string> Children(HTREEITEM parent) {
    std::vector<std::u16string> names;
    for (HTREEITEM item = TreeView_GetChild(tree_, parent); item; item = TreeView_GetNextSibling(tree_, item))
      names.push_back(Name(item) + (HasPlaceholder(tree_, item) ? u"+" : u""));
    return names;
  }
  std::u16string Path(HTREEITEM item) { return static_cast<LPCWSTR>(FolderTreeItemPath(tree_, item)); }

  HWND parent_ = nullptr;
  HWND tree_ = nullptr;
  HTREEITEM root_ = nullptr;
  const ExtensionMap* extensions_ = nullptr;
};

TEST_F(FolderTree, WithoutExtensionsOnlyFoldersAreListedAndOnlyThoseWithSubfoldersOpen) {
  HTREEITEM temp = Child(root_, u"Temp");
  ASSERT_NE(temp, nullptr);
  Child(temp, u"");
  EXPECT_EQ(Children(temp), (std::vector<std::u16string>{u"Deep+", u"Maps", u"Only Files"}));
  EXPECT_EQ(Path(root_), u"\\");
  EXPECT_EQ(Path(temp), u"\\Temp\\");
  EXPECT_EQ(Path(Child(Child(temp, u"Deep"), u"Inner")), u"\\Temp\\Deep\\Inner\\");
}

// The device's own run folder (its programs' sockets and shared blocks, emptied at every stop)
// is not offered at the root; a folder of that name deeper down is the user's and is.
TEST_F(FolderTree, TheDevicesRunFolderIsNotOffered) {
  std::filesystem::create_directories(device_.HostPath("run"));  // the device keeps it at its root
  std::filesystem::create_directories(device_.HostPath("Temp/run"));
  Child(root_, u"");
  const std::vector<std::u16string> top = Children(root_);
  EXPECT_EQ(std::count_if(top.begin(), top.end(), [](const std::u16string& name) { return name == u"run" || name == u"run+"; }), 0)
      << "the run folder is offered";
  EXPECT_NE(Child(root_, u"Temp"), nullptr);
  EXPECT_NE(Child(Child(root_, u"Temp"), u"run"), nullptr) << "a folder named run elsewhere is the user's";
}

TEST_F(FolderTree, WithExtensionsTheirFilesFollowTheFoldersAndAreChoosable) {
  const ExtensionMap gpx{{u"gpx", 3}};
  extensions_ = &gpx;
  HTREEITEM temp = Child(root_, u"Temp");
  Child(temp, u"");
  EXPECT_EQ(Children(temp), (std::vector<std::u16string>{u"Deep+", u"Maps+", u"Only Files", u"b.GPX"}));
  const HTREEITEM file = Child(temp, u"b.GPX");
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = file;
  TreeView_GetItem(tree_, &tv);
  EXPECT_EQ(tv.iImage, 3);
  EXPECT_EQ(Path(file), u"\\Temp\\b.GPX");
  EXPECT_TRUE(IsChoosablePath(FolderTreeItemPath(tree_, file), &gpx));
  EXPECT_FALSE(IsChoosablePath(FolderTreeItemPath(tree_, temp), &gpx)) << "a folder, with extensions";
  EXPECT_TRUE(IsChoosablePath(FolderTreeItemPath(tree_, temp), nullptr));
}

TEST_F(FolderTree, TheWalkToTheStartFolderGoesAsFarAsItsNamesAreFound) {
  struct Walk {
    const char16_t* folder;
    const char16_t* selected;
  };
  for (const Walk& w : {Walk{u"\\temp\\DEEP\\", u"\\Temp\\Deep\\"}, Walk{u"\\Temp\\Missing\\Inner\\", u"\\Temp\\"},
                        Walk{u"", u"\\"}}) {
    HTREEITEM selected = WalkFolderTree(tree_, w.folder, nullptr);
    EXPECT_EQ(Path(selected), w.selected) << std::u16string(w.folder).size();
    EXPECT_EQ(TreeView_GetSelection(tree_), selected);
  }
}

}  // namespace
}  // namespace qor::test
