// The shell's menu bar: a window of buttons, each with a command id, a text and a menu in its
// lParam, answering the toolbar messages. SHFindMenuBar finds the bar made for a window.
#include "control_base.h"

#include <win/structure_sizes.h>
#include <win/system_info.h>
#include <win/window_rects.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor::controls {
namespace {

struct Button {
  int image = 0;
  int command = 0;
  BYTE state = TBSTATE_ENABLED;
  BYTE style = TBSTYLE_BUTTON;
  DWORD_PTR data = 0;
  std::u16string text;
  bool hasText = false;
};

struct MenuBarState : ControlState {
  std::vector<Button> buttons;
};

ControlState* MakeMenuBar() { return new MenuBarState; }

struct Bars {
  std::mutex lock;
  std::unordered_map<ULONG_PTR, HWND> byOwner;
};

Bars& AllBars() {
  static Bars* bars = new Bars;
  return *bars;
}

Button FromTb(const TBBUTTON& b) {
  Button out;
  out.image = b.iBitmap;
  out.command = b.idCommand;
  out.state = b.fsState;
  out.style = b.fsStyle;
  out.data = b.dwData;
  // Text is given as a string pointer; small values are string-pool indexes, which this bar
  // does not keep.
  if (b.iString != -1 && static_cast<ULONG_PTR>(b.iString) > 0xFFFF) {
    out.text = reinterpret_cast<const WCHAR*>(b.iString);
    out.hasText = true;
  }
  return out;
}

int IndexOf(const MenuBarState& s, WPARAM idOrIndex, bool byIndex) {
  if (byIndex) return idOrIndex < s.buttons.size() ? static_cast<int>(idOrIndex) : -1;
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].command == static_cast<int>(idOrIndex)) return static_cast<int>(i);
  return -1;
}

}  // namespace

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<MenuBarState>(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
  switch (message) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(s->buttons.size());
    case TB_ADDBUTTONSW: {
      const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!added) return FALSE;
      for (WPARAM i = 0; i < wParam; ++i) s->buttons.push_back(FromTb(added[i]));
      return TRUE;
    }
    case TB_INSERTBUTTONW: {
      const auto* b = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!b || wParam > s->buttons.size()) return FALSE;
      s->buttons.insert(s->buttons.begin() + static_cast<ptrdiff_t>(wParam), FromTb(*b));
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wParam >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<ptrdiff_t>(wParam));
      return TRUE;
    case TB_COMMANDTOINDEX: return IndexOf(*s, wParam, false);
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!out || wParam >= s->buttons.size()) return FALSE;
      const Button& b = s->buttons[wParam];
      *out = TBBUTTON{b.image, b.command, b.state, b.style, {}, b.data,
                      b.hasText ? reinterpret_cast<INT_PTR>(b.text.c_str()) : -1};
      return TRUE;
    }
    case TB_GETBUTTONINFOW: {
      auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
      if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kTbButtonInfo, sizeof(TBBUTTONINFOW))) return -1;
      int index = IndexOf(*s, wParam, info->dwMask & TBIF_BYINDEX);
      if (index < 0) return -1;
      const Button& b = s->buttons[static_cast<size_t>(index)];
      if (info->dwMask & TBIF_COMMAND) info->idCommand = b.command;
      if (info->dwMask & TBIF_IMAGE) info->iImage = b.image;
      if (info->dwMask & TBIF_STATE) info->fsState = b.state;
      if (info->dwMask & TBIF_STYLE) info->fsStyle = b.style;
      if (info->dwMask & TBIF_LPARAM) info->lParam = b.data;
      if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
        size_t n = std::min(b.text.size(), static_cast<size_t>(info->cchText - 1));
        b.text.copy(info->pszText, n);
        info->pszText[n] = 0;
      }
      return index;
    }
    case TB_SETBUTTONINFOW: {
      const auto* info = reinterpret_cast<const TBBUTTONINFOW*>(lParam);
      if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kTbButtonInfo, sizeof(TBBUTTONINFOW))) return FALSE;
      int index = IndexOf(*s, wParam, info->dwMask & TBIF_BYINDEX);
      if (index < 0) return FALSE;
      Button& b = s->buttons[static_cast<size_t>(index)];
      if (info->dwMask & TBIF_COMMAND) b.command = info->idCommand;
      if (info->dwMask & TBIF_IMAGE) b.image = info->iImage;
      if (info->dwMask & TBIF_STATE) b.state = info->fsState;
      if (info->dwMask & TBIF_STYLE) b.style = info->fsStyle;
      if (info->dwMask & TBIF_LPARAM) b.data = info->lParam;
      if (info->dwMask & TBIF_TEXT) {
        b.text = info->pszText ? info->pszText : u"";
        b.hasText = true;
      }
      return TRUE;
    }
    case WM_NCDESTROY: {
      Bars& bars = AllBars();
      {
        std::lock_guard<std::mutex> guard(bars.lock);
        for (auto it = bars.byOwner.begin(); it != bars.byOwner.end();)
          it = it->second == hwnd ? bars.byOwner.erase(it) : std::next(it);
      }
      return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
  }
}

}  // namespace qor::controls

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kShMenuBarInfo, sizeof(SHMENUBARINFO)) || !IsWindow(info->hwndParent)) return FALSE;
  qor::controls::RegisterControlClasses();
  auto settings = qor::device_settings::Current();
  int height = (26 * settings.dpiY + 48) / 96;
  DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
  HWND bar = CreateWindowExW(0, WC_MENUBAR, u"", style, 0, settings.screenHeight - height, settings.screenWidth,
                             height, info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) return FALSE;
  {
    auto& bars = qor::controls::AllBars();
    std::lock_guard<std::mutex> guard(bars.lock);
    bars.byOwner[reinterpret_cast<ULONG_PTR>(info->hwndParent)] = bar;
  }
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
