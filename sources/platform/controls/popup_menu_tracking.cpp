// TrackPopupMenuEx: the menu's own loop on the calling thread. It takes the thread's pen and
// key input itself (the pen through the capture), lets everything else through to the
// windows, and ends on a choice, on a tap outside every level, on Escape at the first level,
// on WM_CANCELMODE, when the owner goes, and on WM_QUIT (posted again for the caller's loop).
#include "control_look.h"
#include "popup_menu.h"

#include <win/kernel.h>
#include <win/open_hook.h>
#include <win/painting.h>
#include <win/screen_link.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace qor::controls::popup {
namespace {

class MenuTracker;
thread_local MenuTracker* current = nullptr;

class MenuTracker {
 public:
  MenuTracker(HWND owner, UINT flags) : owner_(owner), flags_(flags) {
    auto settings = qor::device_settings::Current();
    screen_ = RECT{0, 0, settings.screenWidth, settings.screenHeight};
    current = this;
  }
  ~MenuTracker() {
    CloseLevelsFrom(0);
    ReleaseCapture();
    current = nullptr;
  }
  MenuTracker(const MenuTracker&) = delete;
  MenuTracker& operator=(const MenuTracker&) = delete;

  // Shows the first level; false when it cannot be shown.
  bool Open(HMENU menu, POINT at, const RECT* exclude, bool selectFirst) {
    auto level = Prepare(menu, -1);
    if (!level || level->items.empty()) return false;
    POINT corner = PlaceMenu(level->size, at, flags_, exclude, screen_);
    if (!Show(std::move(level), corner)) return false;
    if (selectFirst) Step(+1);
    return true;
  }

  // The chosen command, or 0 when the menu was closed without one.
  UINT Run() {
    HWND first = levels_.front()->window;
    qor::ui::NotifyOpened({qor::ui::OpenedKind::PopupMenu, first, owner_, levels_.front()->menu});
    while (!done_) {
      if (!IsWindow(owner_) || !IsWindow(first)) break;
      MSG msg;
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (!got) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        if (msg.message == WM_KEYDOWN) OnKey(static_cast<UINT>(msg.wParam));
      } else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        OnPen(msg);
      } else if (msg.message == WM_CANCELMODE) {
        done_ = true;
      } else {
        DispatchMessageW(&msg);
      }
    }
    return done_ ? chosen_ : 0;
  }

  // From a window procedure run inside GetMessage: the loop needs a message to wake to.
  void Cancel() {
    done_ = true;
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  }

 private:
  std::unique_ptr<MenuLevel> Prepare(HMENU menu, int openedFrom) {
    if (!(flags_ & TPM_NONOTIFY))
      SendMessageW(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                   MAKELPARAM(static_cast<WORD>(openedFrom < 0 ? 0 : openedFrom), FALSE));
    auto level = std::make_unique<MenuLevel>();
    level->menu = menu;
    level->font = font_.Handle();
    level->openedFrom = openedFrom;
    if (!ReadMenuItems(menu, &level->items)) return nullptr;
    LayOut(level.get(), screen_.right - screen_.left, screen_.bottom - screen_.top);
    return level;
  }

  bool Show(std::unique_ptr<MenuLevel> level, POINT corner) {
    level->screenRect = RECT{corner.x, corner.y, corner.x + level->size.cx, corner.y + level->size.cy};
    level->window = CreateLevelWindow(level.get(), owner_, level->screenRect);
    if (!level->window) return false;
    // The first level holds the pen before anyone can see it: a press beside a menu in sight
    // closes the menu and is no tap of the window under it, however soon after the menu
    // showed it comes.
    if (levels_.empty()) SetCapture(level->window);
    ShowWindow(level->window, SW_SHOWNA);
    UpdateWindow(level->window);
    levels_.push_back(std::move(level));
    return true;
  }

  // Closes the levels from `first` up, showing again the levels they had taken the place of.
  void CloseLevelsFrom(size_t first) {
    while (levels_.size() > first) {
      for (size_t hid : levels_.back()->hides) {
        MenuLevel& back = *levels_[hid];
        back.hidden = false;
        ShowWindow(back.window, SW_SHOWNA);
      }
      DestroyWindow(levels_.back()->window);
      levels_.pop_back();
    }
  }

  // The deepest level that took another's place, or levels_.size() when none did.
  size_t DeepestReplacing() const {
    for (size_t i = levels_.size(); i-- > 0;)
      if (!levels_[i]->hides.empty()) return i;
    return levels_.size();
  }

  MenuLevel& Deepest() { return *levels_.back(); }

  void Select(MenuLevel& level, int index) {
    if (level.selected == index) return;
    level.selected = index;
    InvalidateRect(level.window, nullptr, FALSE);
  }

  // Opens the submenu of the selected item of level `at`, unless it is already open.
  void OpenSubMenu(size_t at, bool selectFirst) {
    MenuLevel& level = *levels_[at];
    if (level.selected < 0) return;
    const MenuItemView& item = level.items[static_cast<size_t>(level.selected)];
    if (!item.subMenu || !item.IsSelectable()) return;
    if (levels_.size() > at + 1 && levels_[at + 1]->openedFrom == level.selected) return;
    CloseLevelsFrom(at + 1);
    auto sub = Prepare(item.subMenu, level.selected);
    if (!sub || sub->items.empty()) return;
    RECT itemRect = level.itemRects[static_cast<size_t>(level.selected)];
    OffsetRect(&itemRect, level.screenRect.left, level.screenRect.top);
    std::vector<RECT> inSight;
    for (const auto& shown : levels_)
      if (!shown->hidden) inSight.push_back(shown->screenRect);
    const SubMenuPlace place = PlaceSubMenu(sub->size, itemRect, level.screenRect, inSight, screen_);
    if (place.replacesParent) {
      // The parent goes, and so does any other level in sight whose entries the submenu lies on.
      const RECT placed{place.corner.x, place.corner.y, place.corner.x + sub->size.cx, place.corner.y + sub->size.cy};
      for (size_t i = 0; i < levels_.size(); ++i) {
        const RECT entries = EntryArea(levels_[i]->screenRect);
        RECT both{};
        if (!levels_[i]->hidden && (i == at || IntersectRect(&both, &placed, &entries))) sub->hides.push_back(i);
      }
    }
    std::vector<size_t> hides = sub->hides;
    if (!Show(std::move(sub), place.corner)) return;
    for (size_t i : hides) {
      levels_[i]->hidden = true;
      ShowWindow(levels_[i]->window, SW_HIDE);
    }
    if (selectFirst) Step(+1);
  }

  // Moves the highlight of the deepest level to the next item the user can choose.
  void Step(int direction) {
    MenuLevel& level = Deepest();
    const int count = static_cast<int>(level.items.size());
    int at = level.selected;
    for (int tries = 0; tries < count; ++tries) {
      at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
      if (level.items[static_cast<size_t>(at)].IsSelectable()) {
        Select(level, at);
        return;
      }
    }
  }

  void Choose(const MenuItemView& item) {
    chosen_ = item.id;
    done_ = true;
  }

  void OnKey(UINT vk) {
    MenuLevel& level = Deepest();
    const MenuItemView* item = level.selected >= 0 ? &level.items[static_cast<size_t>(level.selected)] : nullptr;
    switch (vk) {
      case VK_UP: Step(-1); break;
      case VK_DOWN: Step(+1); break;
      case VK_RIGHT:
        if (item && item->subMenu) OpenSubMenu(levels_.size() - 1, true);
        break;
      case VK_LEFT:
        if (levels_.size() > 1) CloseLevelsFrom(levels_.size() - 1);
        break;
      case VK_RETURN:
        if (item && item->IsSelectable()) {
          if (item->subMenu)
            OpenSubMenu(levels_.size() - 1, true);
          else
            Choose(*item);
        }
        break;
      case VK_ESCAPE:
        if (levels_.size() > 1)
          CloseLevelsFrom(levels_.size() - 1);
        else
          done_ = true;
        break;
      case VK_F1:
      case VK_F2: done_ = true; break;  // a soft key closes the menu
      default: break;
    }
  }

  void OnPen(const MSG& msg) {
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) return;
    POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
    // The topmost level in sight under the pen.
    size_t at = levels_.size();
    for (size_t i = levels_.size(); i-- > 0;) {
      if (levels_[i]->hidden) continue;
      const RECT& r = levels_[i]->screenRect;
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
        at = i;
        break;
      }
    }
    if (msg.message == WM_LBUTTONDOWN) {
      downAt_ = p;
      openedUnderPen_ = kNone;
      steppedBack_ = false;
    } else if (steppedBack_) {
      return;  // the rest of a tap that stepped back: the parent shown under it takes none of it
    } else if (msg.message == WM_MOUSEMOVE && openedUnderPen_ != kNone &&
               (std::abs(p.x - downAt_.x) > kDragSlop || std::abs(p.y - downAt_.y) > kDragSlop)) {
      openedUnderPen_ = kNone;  // the pen moved on: lifting it over the submenu chooses there
    }
    if (at == levels_.size()) {
      // A tap outside steps back: it closes the submenu that took another's place, showing what
      // it hid, so the pen can always get back to the parent's entries; with nothing hidden it
      // closes the menu.
      if (msg.message == WM_LBUTTONDOWN) {
        const size_t replacing = DeepestReplacing();
        if (replacing < levels_.size()) {
          CloseLevelsFrom(replacing);
          steppedBack_ = true;
        } else {
          done_ = true;
        }
      }
      return;
    }
    if (msg.message == WM_MOUSEMOVE && !(msg.wParam & MK_LBUTTON)) return;
    // The press that opened a submenu in its parent's place lies on the submenu's entries: it
    // acts there only once the pen moves on.
    if (msg.message == WM_MOUSEMOVE && at == openedUnderPen_) return;
    // A submenu that the pen's own press opened may lie under the pen (over its parent's item on
    // a narrow screen): lifting the pen where it went down chooses nothing there.
    if (msg.message == WM_LBUTTONUP && at == openedUnderPen_) {
      openedUnderPen_ = kNone;
      return;
    }
    MenuLevel& level = *levels_[at];
    int index = ItemAt(level, POINT{p.x - level.screenRect.left, p.y - level.screenRect.top});
    const MenuItemView* item = index >= 0 ? &level.items[static_cast<size_t>(index)] : nullptr;
    if (!item || !item->IsSelectable()) {
      Select(level, -1);
      if (msg.message == WM_LBUTTONDOWN) CloseLevelsFrom(at + 1);
      return;
    }
    Select(level, index);
    if (item->subMenu) {
      const size_t before = levels_.size();
      OpenSubMenu(at, false);
      if (levels_.size() > before && msg.message != WM_LBUTTONUP) {
        // Opened by the pen where it is now: a submenu in its parent's place lies under it.
        openedUnderPen_ = levels_.size() - 1;
        downAt_ = p;
      }
    } else {
      CloseLevelsFrom(at + 1);
      if (msg.message == WM_LBUTTONUP) Choose(*item);
    }
  }

  HWND owner_;
  UINT flags_;
  RECT screen_{};
  MenuFont font_;
  std::vector<std::unique_ptr<MenuLevel>> levels_;
  bool done_ = false;
  UINT chosen_ = 0;
  // The level the pen opened (pressed or dragged onto its item) while it has not moved on since
  // (kNone: none).
  static constexpr size_t kNone = static_cast<size_t>(-1);
  static constexpr int kDragSlop = 4;
  size_t openedUnderPen_ = kNone;
  POINT downAt_{};
  bool steppedBack_ = false;  // the pen's last press stepped back out of a submenu
};

}  // namespace

void CancelTracking() {
  if (current) current->Cancel();
}

// Shared by TrackPopupMenuEx and the menu bar (which opens its popups with the first item
// highlighted when a soft key opened them).
UINT Track(HMENU menu, UINT flags, POINT at, HWND owner, const RECT* exclude, bool selectFirst, bool* shown) {
  *shown = false;
  if (current) return 0;  // one menu at a time on a thread
  MenuTracker tracker(owner, flags);
  if (!tracker.Open(menu, at, exclude, selectFirst)) return 0;
  *shown = true;
  return tracker.Run();
}

}  // namespace qor::controls::popup

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const RECT* exclude = params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
  bool shown = false;
  // A menu opened by a key (the Action key held, say) starts with its first entry highlighted,
  // ready for the arrows and Return; one opened by the pen starts with none.
  const bool byKey = qor::screen_link::HandlingKey();
  UINT chosen = qor::controls::popup::Track(menu, flags, POINT{x, y}, owner, exclude, byKey, &shown);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return shown ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
