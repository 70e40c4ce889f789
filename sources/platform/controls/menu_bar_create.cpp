// SHCreateMenuBar: the bar window at the bottom of the screen, its buttons from a menu
// resource's top items, and the record of which window each bar was made for (SHFindMenuBar).
#include "menu_bar.h"
#include "menu_items.h"

#include <win/kernel.h>
#include <win/structure_sizes.h>
#include <win/system_info.h>

#include <mutex>
#include <unordered_map>

namespace qor::controls {
namespace {

// The command of a button that opens a popup: popup items carry no id of their own.
constexpr int kFirstPopupCommand = 0xF000;

struct Bars {
  std::mutex lock;
  std::unordered_map<ULONG_PTR, HWND> byOwner;
};

Bars& AllBars() {
  static Bars* bars = new Bars;
  return *bars;
}

// One button per top item of the menu, in order.
bool AddButtonsFromMenu(HWND bar, HMENU menu) {
  std::vector<MenuItemView> items;
  if (!ReadMenuItems(menu, &items)) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItemView& item = items[i];
    if (item.IsSeparator()) continue;
    TBBUTTON b{};
    b.iBitmap = -2;  // no image
    b.idCommand = item.subMenu ? kFirstPopupCommand + static_cast<int>(i) : static_cast<int>(item.id);
    b.fsState = item.IsGrey() ? 0 : TBSTATE_ENABLED;
    b.fsStyle = static_cast<BYTE>(TBSTYLE_AUTOSIZE | (item.subMenu ? TBSTYLE_DROPDOWN : TBSTYLE_BUTTON));
    b.dwData = reinterpret_cast<DWORD_PTR>(item.subMenu);
    b.iString = reinterpret_cast<INT_PTR>(item.text.c_str());
    if (!SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b))) return false;
  }
  return true;
}

}  // namespace

void ForgetMenuBar(HWND bar) {
  Bars& bars = AllBars();
  std::lock_guard<std::mutex> guard(bars.lock);
  for (auto it = bars.byOwner.begin(); it != bars.byOwner.end();)
    it = it->second == bar ? bars.byOwner.erase(it) : std::next(it);
}

}  // namespace qor::controls

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  using namespace qor::controls;
  if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kShMenuBarInfo, sizeof(SHMENUBARINFO))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RegisterControlClasses();
  HMENU menu = nullptr;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR) && info->nToolBarId) {
    menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCE(info->nToolBarId));
    if (!menu) return FALSE;  // LoadMenu said why
  }
  auto settings = qor::device_settings::Current();
  const int height = MenuBarHeight();
  // Shown without taking the activation from its window; taps on it do not take it either.
  HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, WC_MENUBAR, u"", WS_POPUP, 0, settings.screenHeight - height,
                             settings.screenWidth, height, info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) {
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  if (auto* state = StateAs<MenuBarState>(bar)) {
    state->ownMenu = menu;
    if (info->dwFlags & SHCMBF_COLORBK) {
      state->customBackground = true;
      state->background = info->clrBk;
    }
  }
  if (menu && !AddButtonsFromMenu(bar, menu)) {
    DestroyWindow(bar);  // takes the menu with it
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  {
    auto& bars = AllBars();
    std::lock_guard<std::mutex> guard(bars.lock);
    bars.byOwner[reinterpret_cast<ULONG_PTR>(info->hwndParent)] = bar;
  }
  if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(bar, SW_SHOWNA);
  info->hwndMB = bar;
  return TRUE;
}

HWND SHFindMenuBar(HWND hwnd) {
  HWND bar = nullptr;
  {
    auto& bars = qor::controls::AllBars();
    std::lock_guard<std::mutex> guard(bars.lock);
    auto it = bars.byOwner.find(reinterpret_cast<ULONG_PTR>(hwnd));
    if (it != bars.byOwner.end()) bar = it->second;
  }
  return bar && IsWindow(bar) ? bar : nullptr;
}
