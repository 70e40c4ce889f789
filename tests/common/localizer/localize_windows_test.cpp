// Localising real windows: a dialog's direct children, combo box items with their data and
// selection, menus with sub-menus, and the menu bar in both platform forms.
#include "localizer/localizer.h"

#include "temp_device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Shared by every test below. It writes a translation file of source|translation lines into the
// device, loads it into the localizer, and creates a popup window titled "Options" that acts as
// the dialog. TearDown destroys that window.
class LocalizeWindows : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    // Binary mode writes the bytes unchanged. The one non-ASCII translation is written as UTF-8
    // bytes, and the menu-bar tests expect it back as a single UTF-16 character.
    std::ofstream(device_.HostPath("\\lang.txt"), std::ios::binary)
        << "Options|Optionen\nOpen|Offnen\nKeep|Behalten\nRefresh|Aktualisieren\nUnits|Einheiten\n"
           "Celsius|Grad Celsius\nMenu|Men\xC3\xBC\nDone|Fertig\nNested|Verschachtelt\n";
    ASSERT_TRUE(localizer_.Load(u"\\lang.txt"));
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"LocalizerTestDialog";
    // The result is not checked: from the second test on, the class is already registered, and
    // CreateWindowExW only needs it to exist.
    RegisterClassW(&wc);
    dialog_ = CreateWindowExW(0, u"LocalizerTestDialog", u"Options", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(dialog_);
  }
  void TearDown() override { DestroyWindow(dialog_); }

  HWND Child(const WCHAR* cls, const WCHAR* text, HWND parent = nullptr) {
    return CreateWindowExW(0, cls, text, WS_CHILD, 0, 0, 10, 10, parent ? parent : dialog_, nullptr, nullptr, nullptr);
  }
  static std::u16string Text(HWND hwnd) {
    WCHAR buffer[128] = {};
    GetWindowTextW(hwnd, buffer, 128);
    return buffer;
  }
  // Passing TRUE reads the item by position, and MIIM_TYPE makes the text land in the buffer. Text
  // longer than 127 characters would be cut.
  static std::u16string MenuText(HMENU menu, UINT position) {
    WCHAR buffer[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    info.dwTypeData = buffer;
    info.cch = 128;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return buffer;
  }
  CQorLocalizerAPI localizer_;
  HWND dialog_ = nullptr;
};

// Only direct children are translated. The group's own text has no entry and stays. The button
// inside the group keeps "Open" even though that word has a translation.
TEST_F(LocalizeWindows, DialogChildrenButNotGrandchildren) {
  HWND label = Child(WC_STATIC, u"Open");
  HWND group = Child(WC_STATIC, u"Untranslated");
  HWND grandchild = Child(WC_BUTTON, u"Open", group);
  localizer_.LocalizeDialog(dialog_);
  EXPECT_EQ(Text(dialog_), u"Optionen");
  EXPECT_EQ(Text(label), u"Offnen");
  EXPECT_EQ(Text(group), u"Untranslated");
  EXPECT_EQ(Text(grandchild), u"Open");
  localizer_.LocalizeDialog(nullptr);  // not a window: nothing
}

// Each item gets data 1000 + index, and item 2 is selected before localizing, so rewriting the
// texts must keep both. "Other" has no entry and must come back unchanged.
TEST_F(LocalizeWindows, ComboBoxItemsKeepTheirDataAndSelection) {
  HWND combo = Child(WC_COMBOBOX, u"");
  const WCHAR* items[] = {u"Open", u"Other", u"Keep"};
  for (int i = 0; i < 3; ++i) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 1000 + i);
  }
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  localizer_.LocalizeDialog(dialog_);  // finds the combo box by its class
  WCHAR text[32];
  const std::u16string expected[] = {u"Offnen", u"Other", u"Behalten"};
  for (int i = 0; i < 3; ++i) {
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), expected[i]);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), 1000 + i);
  }
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // The combo box's own text shows the selected item, so it must read as the translated third
  // item.
  EXPECT_EQ(Text(combo), u"Behalten");
}

// The walk must go two levels into sub-menus. It must leave the separator at position 1 a
// separator and keep the untranslated "Fahrenheit" as it was.
TEST_F(LocalizeWindows, MenusAndSubMenusButNotSeparators) {
  HMENU nested = CreatePopupMenu();
  AppendMenuW(nested, MF_STRING, 3, u"Nested");
  HMENU units = CreatePopupMenu();
  AppendMenuW(units, MF_STRING, 1, u"Celsius");
  AppendMenuW(units, MF_POPUP, reinterpret_cast<UINT_PTR>(nested), u"Fahrenheit");
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 2, u"Refresh");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(units), u"Units");
  localizer_.LocalizeMenu(menu);
  EXPECT_EQ(MenuText(menu, 0), u"Aktualisieren");
  EXPECT_EQ(MenuText(menu, 2), u"Einheiten");
  EXPECT_EQ(MenuText(units, 0), u"Grad Celsius");
  EXPECT_EQ(MenuText(units, 1), u"Fahrenheit");
  EXPECT_EQ(MenuText(nested, 0), u"Verschachtelt");
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_TYPE;
  GetMenuItemInfoW(menu, 1, TRUE, &info);
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  // Getting the same handle back shows that the sub-menu item was changed in place, not replaced
  // by a new popup.
  EXPECT_EQ(GetSubMenu(menu, 2), units);
  DestroyMenu(menu);
}

// Creates a menu bar for the owner with SHCreateMenuBar and adds two buttons: a plain "Done" and a
// "Menu" drop-down whose dwData carries the popup. Both texts are given as string pointers.
// Returns null when the bar cannot be created.
HWND MakeMenuBar(HWND owner, HMENU menu) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = owner;
  if (!SHCreateMenuBar(&info)) return nullptr;
  TBBUTTON buttons[2] = {{0, 100, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(u"Done")},
                         {1, 101, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, reinterpret_cast<DWORD_PTR>(menu),
                          reinterpret_cast<INT_PTR>(u"Menu")}};
  SendMessageW(info.hwndMB, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
  return info.hwndMB;
}

std::u16string ButtonText(HWND bar, int index) {
  WCHAR text[64] = {};
  TBBUTTONINFOW bi{};
  bi.cbSize = sizeof bi;
  // With TBIF_BYINDEX, the WPARAM is a button index rather than a command id.
  bi.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  bi.pszText = text;
  bi.cchText = 64;
  SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&bi));
  return text;
}

TEST_F(LocalizeWindows, PocketPcMenuBarButtonsAndTheirMenus) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 2, u"Refresh");
  HWND bar = MakeMenuBar(dialog_, menu);
  ASSERT_TRUE(bar);
  localizer_.LocalizeMenuBar(dialog_, FALSE);  // found through SHFindMenuBar
  EXPECT_EQ(ButtonText(bar, 0), u"Fertig");
  EXPECT_EQ(ButtonText(bar, 1), u"Men\u00FC");
  EXPECT_EQ(MenuText(menu, 0), u"Aktualisieren");
  DestroyWindow(bar);
  DestroyMenu(menu);
}

// The device setting is written first so that IsSmartphonePlatform reports a Smartphone. The bar
// is then passed in directly with TRUE, and the same texts must come out as on the Pocket PC.
TEST_F(LocalizeWindows, SmartphoneSoftKeys) {
  qor::device_settings::Settings s;
  s.platformType = u"Smartphone";
  ASSERT_TRUE(qor::device_settings::Write(s));
  ASSERT_TRUE(IsSmartphonePlatform());
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 2, u"Refresh");
  HWND bar = MakeMenuBar(dialog_, menu);
  localizer_.LocalizeMenuBar(bar, TRUE);  // given the bar itself
  EXPECT_EQ(ButtonText(bar, 0), u"Fertig");
  EXPECT_EQ(ButtonText(bar, 1), u"Men\u00FC");
  EXPECT_EQ(MenuText(menu, 0), u"Aktualisieren");
  DestroyWindow(bar);
  DestroyMenu(menu);
}

}  // namespace
