// Menus, accelerator tables and dialog templates as the resource compiler stores them, and
// the calls that load them.
#include "temp_device.h"

#include <win/accelerators.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UiResources : public qor::test::DeviceTest {};

std::vector<BYTE> Bytes(LPCWSTR type, int name) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCE(name), type);
  if (!found) return {};
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<BYTE>(data, data + SizeofResource(nullptr, found));
}

std::vector<BYTE> Words(std::initializer_list<int> words) {
  std::vector<BYTE> out;
  for (int w : words) {
    out.push_back(static_cast<BYTE>(w));
    out.push_back(static_cast<BYTE>(w >> 8));
  }
  return out;
}

TEST_F(UiResources, StoredLayoutsAreTheDevices) {
  // Menu: header 0,0; popup "Menu" (0x10), its three items, the last with 0x80; "Done" last.
  std::vector<BYTE> menu = Words({0, 0, 0x10, 'M', 'e', 'n', 'u', 0, 0, 100, 'O', 'p', 'e', 'n', 0, 0, 0, 0, 0x89, 101,
                                  'G', 'r', 'e', 'y', 0, 0x80, 1, 'D', 'o', 'n', 'e', 0});
  EXPECT_EQ(Bytes(RT_MENU, 752), menu);
  // Accelerators: flags, key, command, padding; 0x80 marks the last.
  std::vector<BYTE> accel = Words({0x01, 0x70, 300, 0, 0x09, 'N', 301, 0, 0x80, 'q', 302, 0});
  EXPECT_EQ(Bytes(RT_ACCELERATOR, 202), accel);
  // Dialog initialisation: id, 0x0403, length with the terminator, the text, ..., a 0 id.
  std::vector<BYTE> init = Bytes(MAKEINTRESOURCE(240), 111);
  std::vector<BYTE> first = Words({1001, 0x0403, 5, 0});
  ASSERT_GE(init.size(), 13u);
  EXPECT_EQ(std::vector<BYTE>(init.begin(), init.begin() + 8), first);
  EXPECT_EQ(std::string(init.begin() + 8, init.begin() + 13), std::string("km/h\0", 5));
  // Dialog: style with DS_SETFONT (0x40) and the popup bits, 3 items, the box in dialog units.
  std::vector<BYTE> dialog = Bytes(RT_DIALOG, 111);
  ASSERT_GE(dialog.size(), 18u);
  DWORD style = dialog[0] | (dialog[1] << 8) | (dialog[2] << 16) | (static_cast<DWORD>(dialog[3]) << 24);
  EXPECT_EQ(style & 0x40u, 0x40u);
  EXPECT_EQ(style & 0x80000000u, 0x80000000u);
  EXPECT_EQ(dialog[8], 3);
  EXPECT_EQ(dialog[14], 138);
  EXPECT_EQ(dialog[16], 60);
}

TEST_F(UiResources, LoadMenuRebuildsTheItems) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(752));
  ASSERT_TRUE(menu);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_TRUE(popup);
  EXPECT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(GetMenuItemID(popup, 0), 100u);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE | MIIM_TYPE;
  ASSERT_TRUE(GetMenuItemInfoW(popup, 1, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  ASSERT_TRUE(GetMenuItemInfoW(popup, 101, FALSE, &info));
  EXPECT_EQ(info.fState & (MF_GRAYED | MF_CHECKED), static_cast<UINT>(MF_GRAYED | MF_CHECKED));
  EXPECT_EQ(GetMenuItemID(menu, 1), 1u);  // IDOK
  DestroyMenu(menu);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(9999)), nullptr);
}

LRESULT CALLBACK Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(UiResources, TranslateAcceleratorSendsTheCommand) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Recorder;
  wc.lpszClassName = u"AccelTarget";
  RegisterClassW(&wc);
  HWND target = CreateWindowExW(0, u"AccelTarget", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(202));
  ASSERT_TRUE(table);
  MSG f1{target, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
  EXPECT_TRUE(TranslateAcceleratorW(target, table, &f1));
  EXPECT_EQ(GetWindowLongPtrW(target, GWLP_USERDATA), MAKEWPARAM(300, 1));
  MSG q{target, WM_CHAR, 'q', 0, 0, {0, 0}};
  EXPECT_TRUE(TranslateAcceleratorW(target, table, &q));
  EXPECT_EQ(GetWindowLongPtrW(target, GWLP_USERDATA), MAKEWPARAM(302, 1));
  // "n" needs control held; a plain N is not the accelerator.
  MSG n{target, WM_KEYDOWN, 'N', 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateAcceleratorW(target, table, &n));
  MSG up{target, WM_KEYUP, VK_F1, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateAcceleratorW(target, table, &up));
  DestroyAcceleratorTable(table);
  DestroyWindow(target);
}

}  // namespace
