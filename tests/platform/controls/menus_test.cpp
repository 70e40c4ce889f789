// Menus: item text through GetMenuItemInfo/SetMenuItemInfo, separators and sub-menus.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string ItemText(HMENU menu, UINT position, UINT room = 128) {
  WCHAR buffer[128] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE;
  info.dwTypeData = buffer;
  info.cch = room;
  if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return u"<none>";
  return buffer;
}

TEST(Menus, ItemsByPositionWithTextSeparatorsAndSubMenus) {
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 201, u"Celsius");
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 101, u"Refresh");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Units");
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(ItemText(menu, 0), u"Refresh");
  EXPECT_EQ(ItemText(menu, 0, 4), u"Ref");  // cut to the room and terminated
  EXPECT_EQ(ItemText(menu, 3), u"<none>");  // past the end: the walk stops here
  EXPECT_EQ(GetSubMenu(menu, 2), sub);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
  EXPECT_EQ(GetMenuItemID(menu, 0), 101u);

  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));  // no buffer: only the length
  EXPECT_EQ(info.cch, 7u);

  MENUITEMINFOW set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_TYPE;
  set.fType = MFT_STRING;
  set.dwTypeData = const_cast<WCHAR*>(u"Actualiser");
  ASSERT_TRUE(SetMenuItemInfoW(menu, 101, FALSE, &set));  // by command
  EXPECT_EQ(ItemText(menu, 0), u"Actualiser");
  ASSERT_TRUE(SetMenuItemInfoW(menu, 201, FALSE, &set));  // commands are found in sub-menus too
  EXPECT_EQ(ItemText(sub, 0), u"Actualiser");

  EXPECT_EQ(CheckMenuItem(menu, 101, MF_BYCOMMAND | MF_CHECKED), 0u);
  info.fMask = MIIM_STATE;
  GetMenuItemInfoW(menu, 0, TRUE, &info);
  EXPECT_TRUE(info.fState & MFS_CHECKED);

  ASSERT_TRUE(DeleteMenu(menu, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));  // deleted with its item
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(menu));
}

}  // namespace

namespace {

UINT StateOf(HMENU menu, UINT id) {
  MENUITEMINFOW info{};
  info.cbSize = 44;  // the device's size of the structure
  info.fMask = MIIM_STATE | MIIM_TYPE;
  return GetMenuItemInfoW(menu, id, FALSE, &info) ? (info.fState | (info.fType & MFT_RADIOCHECK)) : 0xFFFF;
}

TEST(Menus, CheckMenuRadioItemChecksOneOfItsRangeOnly) {
  HMENU menu = CreatePopupMenu();
  for (UINT id = 10; id <= 13; ++id) AppendMenuW(menu, MF_STRING | MF_CHECKED, id, u"item");
  ASSERT_TRUE(CheckMenuRadioItem(menu, 10, 12, 11, MF_BYCOMMAND));
  EXPECT_EQ(StateOf(menu, 10), 0u);
  EXPECT_EQ(StateOf(menu, 11), static_cast<UINT>(MFS_CHECKED | MFT_RADIOCHECK));
  EXPECT_EQ(StateOf(menu, 12), 0u);
  EXPECT_EQ(StateOf(menu, 13), static_cast<UINT>(MFS_CHECKED));  // outside the range: untouched
  // By position: positions 0..3, check the last.
  ASSERT_TRUE(CheckMenuRadioItem(menu, 0, 3, 3, MF_BYPOSITION));
  EXPECT_EQ(StateOf(menu, 11), static_cast<UINT>(MFT_RADIOCHECK));
  EXPECT_EQ(StateOf(menu, 13), static_cast<UINT>(MFS_CHECKED | MFT_RADIOCHECK));
  EXPECT_FALSE(CheckMenuRadioItem(menu, 10, 12, 99, MF_BYCOMMAND));
  // Sizes that are neither the device's nor ours are refused.
  MENUITEMINFOW info{};
  info.cbSize = 40;
  info.fMask = MIIM_STATE;
  EXPECT_FALSE(GetMenuItemInfoW(menu, 10, FALSE, &info));
  DestroyMenu(menu);
}

}  // namespace
