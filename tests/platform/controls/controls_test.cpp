// The minimal controls: combo box items, data and selection; button and edit state; the menu
// bar's buttons; control fonts.
#include <windows.h>

#include "temp_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a hidden 200 x 200 popup as parent, created in SetUp and destroyed in TearDown
// together with the children made by Make.
class Controls : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"ControlsTestParent";
    // The result is ignored: a later test's registration fails, but the class stays registered and
    // creation still finds it.
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"ControlsTestParent", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND Make(const WCHAR* cls, DWORD style = 0, const WCHAR* text = u"") {
    // Every control is placed at (1, 2) with a size of 50 x 20; ClassNamesAreTheDevicesOwn checks
    // the left edge and the height.
    return CreateWindowExW(0, cls, text, WS_CHILD | style, 1, 2, 50, 20, parent_, nullptr, nullptr, nullptr);
  }
  static std::u16string ItemText(HWND combo, int i) {
    WCHAR buffer[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    // The zeroed buffer makes the result stop at the first null, and leaves it empty when nothing
    // is copied.
    return buffer;
  }
  static std::u16string Text(HWND hwnd) {
    WCHAR buffer[64] = {};
    // Copies at most 63 characters plus the null.
    GetWindowTextW(hwnd, buffer, 64);
    return buffer;
  }
  HWND parent_ = nullptr;
};

TEST_F(Controls, ClassNamesAreTheDevicesOwn) {
  for (const WCHAR* cls : {u"static", u"Button", u"Edit", u"combobox"}) {
    HWND control = Make(cls);
    // Widens each UTF-16 unit to a char for the failure message; this is enough for these ASCII
    // names.
    ASSERT_TRUE(control) << std::string(cls, cls + std::char_traits<char16_t>::length(cls));
    WCHAR name[32] = {};
    GetClassNameW(control, name, 32);
    EXPECT_EQ(std::u16string(name), std::u16string(cls));
    RECT r{};
    GetWindowRect(control, &r);  // the rectangle CreateWindowEx was given
    EXPECT_EQ(r.left, 1);
    // A combo box keeps its field's height; the height given is how far its list may drop.
    const bool combo = std::u16string(cls) == u"combobox";
    // For a combo box the expected height is that of its selection field, which CB_GETITEMHEIGHT
    // reports for index -1.
    EXPECT_EQ(r.bottom - r.top, combo ? SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) : 20);
  }
  // "COMBOBOX" in upper case still creates a control.
  EXPECT_TRUE(Make(u"COMBOBOX"));  // class names ignore case
}

TEST_F(Controls, ComboBoxKeepsSelectionAndDataAcrossEdits) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST);
  for (const WCHAR* t : {u"Celsius", u"Fahrenheit", u"Kelvin"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  // No item is selected until one is set.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 2, 77), TRUE);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(Text(combo), u"Kelvin");

  // An insertion before the selection moves it along; deleting it clears it.
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Rankine")), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 3, 0), 77);
  // Returns the count left, 3: Rankine, Celsius, Fahrenheit.
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 3, 0), 3);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);

  // "Celsius" is now index 1 and has 7 characters.
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 1, 0), 7);
  EXPECT_EQ(ItemText(combo, 1), u"Celsius");
  // A start of -1 searches the whole list; the match ignores case but needs the whole string, so
  // "Fahr" fails.
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"fahrenheit")), 2);
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Fahr")), CB_ERR);

  // Out-of-range indexes are errors, not crashes.
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 9, 0), CB_ERR);
}

TEST_F(Controls, SortedComboBoxAddsInOrder) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT);
  // Sorting ignores case: "Km/h" comes before "knots" because m < n, and "m/s" comes before "Mph".
  for (const WCHAR* t : {u"knots", u"Km/h", u"m/s", u"Mph"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(ItemText(combo, 0), u"Km/h");
  EXPECT_EQ(ItemText(combo, 1), u"knots");
  EXPECT_EQ(ItemText(combo, 2), u"m/s");
  EXPECT_EQ(ItemText(combo, 3), u"Mph");
}

TEST_F(Controls, ComboSelectionFieldHeightFollowsTheFontUntilSet) {
  HWND combo = Make(WC_COMBOBOX, CBS_DROPDOWNLIST);
  // Index -1 asks for the selection field, not the list items.
  LRESULT before = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  LOGFONTW lf{};
  lf.lfHeight = -40;
  HFONT big = CreateFontIndirectW(&lf);
  // FALSE skips the redraw; the 40-pixel font should make the field taller.
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  EXPECT_EQ(SendMessageW(combo, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_GT(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), before);
  // Once it is set explicitly, the height stays at 33.
  SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 33);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 33);
  // The combo box is destroyed before the font it was given is deleted.
  DestroyWindow(combo);
  DeleteObject(big);
}

TEST_F(Controls, ButtonsAndEditsKeepTheirState) {
  HWND check = Make(WC_BUTTON, BS_AUTOCHECKBOX, u"Use GPS");
  EXPECT_EQ(Text(check), u"Use GPS");
  // On an auto check box, BM_CLICK toggles the check from unchecked to checked.
  SendMessageW(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageW(check, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);

  HWND edit = Make(WC_EDIT);
  SendMessageW(edit, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 5);
  // The limit of 5 does not cut text set through SetWindowTextW: all six letters of "London" are
  // kept.
  SetWindowTextW(edit, u"London");
  EXPECT_EQ(Text(edit), u"London");
}

TEST_F(Controls, MenuBarAnswersToolbarMessages) {
  SHMENUBARINFO info{};
  info.cbSize = 36;  // what code written for the device passes
  info.hwndParent = parent_;
  // An empty bar, made without a menu resource.
  info.dwFlags = SHCMBF_EMPTYBAR;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  ASSERT_TRUE(info.hwndMB);
  EXPECT_EQ(SHFindMenuBar(parent_), info.hwndMB);

  HMENU menu = CreatePopupMenu();
  // Button 100 is a plain "Done"; button 101 is a drop-down whose dwData holds the popup menu and
  // whose iString points at "Menu".
  TBBUTTON buttons[2] = {{0, 100, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(u"Done")},
                         {1, 101, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, reinterpret_cast<DWORD_PTR>(menu),
                          reinterpret_cast<INT_PTR>(u"Menu")}};
  ASSERT_TRUE(SendMessageW(info.hwndMB, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons)));
  EXPECT_EQ(SendMessageW(info.hwndMB, TB_BUTTONCOUNT, 0, 0), 2);

  TBBUTTON got{};
  // TB_GETBUTTON takes an index: 1 is the second button, id 101.
  ASSERT_TRUE(SendMessageW(info.hwndMB, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, 101);

  WCHAR text[8] = {};
  TBBUTTONINFOW bi{};
  bi.cbSize = sizeof bi;
  bi.dwMask = TBIF_TEXT | TBIF_LPARAM;
  bi.pszText = text;
  bi.cchText = 3;  // too short: cut and terminated
  // Without TBIF_BYINDEX, wParam is the command id; the button's index, 1, is returned.
  EXPECT_EQ(SendMessageW(info.hwndMB, TB_GETBUTTONINFOW, 101, reinterpret_cast<LPARAM>(&bi)), 1);
  // cchText 3 leaves room for two characters and the null.
  EXPECT_EQ(std::u16string(text), u"Me");
  EXPECT_EQ(bi.lParam, reinterpret_cast<DWORD_PTR>(menu));

  TBBUTTONINFOW set{};
  set.cbSize = 32;  // the device's size
  // TBIF_BYINDEX makes wParam 0 the first button, "Done".
  set.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  set.pszText = const_cast<WCHAR*>(u"Fertig");
  ASSERT_TRUE(SendMessageW(info.hwndMB, TB_SETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&set)));
  bi.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  bi.cchText = 8;
  SendMessageW(info.hwndMB, TB_GETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&bi));
  EXPECT_EQ(std::u16string(text), u"Fertig");
  // An unknown command id gives -1.
  EXPECT_EQ(SendMessageW(info.hwndMB, TB_GETBUTTONINFOW, 555, reinterpret_cast<LPARAM>(&bi)), -1);

  DestroyWindow(info.hwndMB);
  // Once the bar is destroyed, SHFindMenuBar finds none for the parent.
  EXPECT_EQ(SHFindMenuBar(parent_), nullptr);
  DestroyMenu(menu);
}

}  // namespace
