// Translating the texts of real windows: dialogs and their direct children, combo box items,
// menus and the soft-key or button menu bar.
#include "localizer/localizer.h"

namespace {

// Window and combo box texts longer than 4095 characters are not translated: GetWindowTextW
// truncates the window text used as the lookup key, and longer combo items are skipped.
constexpr int kWindowTextRoom = 4096;
// GetMenuItemInfoW cuts longer item texts to 127 characters before the lookup.
constexpr int kMenuTextRoom = 128;
constexpr int kButtonTextRoom = 256;

// Reads a button's text and menu, translates the text and localises the menu.
void LocalizeButton(const CQorLocalizerAPI& localizer, HWND bar, WPARAM idOrIndex, bool byIndex) {
  WCHAR text[kButtonTextRoom] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  // TBIF_BYINDEX makes idOrIndex a position rather than a command id. TBIF_LPARAM fetches the
  // value that is used below as the button's menu.
  info.dwMask = TBIF_TEXT | TBIF_LPARAM | (byIndex ? TBIF_BYINDEX : 0);
  info.pszText = text;
  info.cchText = kButtonTextRoom;
  // A result of -1 means no such button, so neither its text nor its menu is touched.
  if (SendMessageW(bar, TB_GETBUTTONINFOW, idOrIndex, reinterpret_cast<LPARAM>(&info)) == -1) return;
  if (LPCWSTR translation = localizer.Lookup(text)) {
    WCHAR cut[kButtonTextRoom];
    int n = static_cast<int>(wcsnlen(translation, kButtonTextRoom - 1));  // the button holds 255
    for (int i = 0; i < n; ++i) cut[i] = translation[i];
    cut[n] = 0;
    TBBUTTONINFOW update{};
    update.cbSize = sizeof update;
    update.dwMask = TBIF_TEXT | (byIndex ? TBIF_BYINDEX : 0);
    update.pszText = cut;
    update.cchText = n;
    SendMessageW(bar, TB_SETBUTTONINFOW, idOrIndex, reinterpret_cast<LPARAM>(&update));
  }
  // The menu is localised even when the button's text had no translation.
  if (info.lParam) localizer.LocalizeMenu(reinterpret_cast<HMENU>(info.lParam));
}

}  // namespace

void CQorLocalizerAPI::LocalizeWindowText(HWND window) const {
  if (!IsWindow(window)) return;
  WCHAR text[kWindowTextRoom] = {};
  GetWindowTextW(window, text, kWindowTextRoom);
  if (LPCWSTR translation = Lookup(text)) SetWindowTextW(window, translation);
}

void CQorLocalizerAPI::LocalizeComboBox(HWND combo) const {
  LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  // When CB_GETCOUNT returns CB_ERR (-1), the loop does not run.
  for (LRESULT i = 0; i < count; ++i) {
    WPARAM index = static_cast<WPARAM>(i);
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR || length >= kWindowTextRoom) continue;  // too long for the buffer: left alone
    WCHAR text[kWindowTextRoom] = {};
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    LPCWSTR translation = Lookup(text);
    if (!translation) continue;
    LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    LRESULT data = SendMessageW(combo, CB_GETITEMDATA, index, 0);
    // The item is replaced by a delete and an insert at the same index. Its data and the current
    // selection are read first because the delete discards them.
    SendMessageW(combo, CB_DELETESTRING, index, 0);
    LRESULT inserted = SendMessageW(combo, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(translation));
    if (inserted == CB_ERR || inserted == CB_ERRSPACE) continue;
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(inserted), data);
    // The selection read before the delete is restored only when it was on the replaced item.
    if (selection == i) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(inserted), 0);
  }
}

void CQorLocalizerAPI::LocalizeDialog(HWND dialog) const {
  if (!IsWindow(dialog)) return;
  LocalizeWindowText(dialog);
  // Only direct children are visited; controls nested deeper keep their text.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    LocalizeWindowText(child);
    WCHAR className[64] = {};
    GetClassNameW(child, className, 64);
    // A combo box's own text is handled by LocalizeWindowText above, and its items here.
    if (_wcsicmp(className, u"combobox") == 0) LocalizeComboBox(child);
  }
}

void CQorLocalizerAPI::LocalizeMenu(HMENU menu) const {
  for (UINT position = 0;; ++position) {
    WCHAR text[kMenuTextRoom] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = kMenuTextRoom;
    // The loop ends when GetMenuItemInfoW fails for the first position past the last item.
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) break;
    if (!(info.fType & MFT_SEPARATOR)) {
      if (LPCWSTR translation = Lookup(text)) {
        MENUITEMINFOW update{};
        update.cbSize = sizeof update;
        update.fMask = MIIM_TYPE;
        // The original type flags are copied so the item keeps its style while its text changes.
        update.fType = info.fType;
        update.dwTypeData = const_cast<LPWSTR>(translation);
        SetMenuItemInfoW(menu, position, TRUE, &update);
      }
    }
    // Submenus are localised recursively whether or not the parent item's text was translated.
    if (HMENU sub = GetSubMenu(menu, static_cast<int>(position))) LocalizeMenu(sub);
  }
}

void CQorLocalizerAPI::LocalizeMenuBar(HWND window, BOOL isMenuBar) const {
  HWND bar = isMenuBar ? window : SHFindMenuBar(window);
  if (!IsWindow(bar)) return;
  // On Smartphone, only the buttons at positions 0 and 1 are localised.
  if (IsSmartphonePlatform()) {
    LocalizeButton(*this, bar, 0, true);
    LocalizeButton(*this, bar, 1, true);
    return;
  }
  // Buttons are walked from last to first by command id: a count of 3 visits 2, 1, 0, and a count
  // of 0 starts at -1 and visits none.
  for (LRESULT i = SendMessageW(bar, TB_BUTTONCOUNT, 0, 0) - 1; i >= 0; --i) {
    TBBUTTON button{};
    if (!SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button))) continue;
    LocalizeButton(*this, bar, static_cast<WPARAM>(button.idCommand), false);
  }
}
