/*
 * Implements the library's Today screen item: the entry points read from the registry whether the
 * item sits inside a container, keep that in the file's globals, and create one child window whose
 * procedure forwards input, timers, settings and the shell's messages to the CTodayView made for
 * it. The view is reached through CTodayView::Current() and checked against the window, and it is
 * deleted on WM_DESTROY. When the item's height falls, a short timer scrolls the Today screen to
 * its top and repaints the area the item gave up. The container's three queries are answered
 * through records whose pointers the message carries.
 */
#include "today_window.h"

#include "binding/weather_globals.h"
#include "component/program_links.h"
#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "registry/vo_registry.h"
#include "today_globals.h"
#include "today_menu.h"
#include "today_skins.h"
#include "today_view.h"
#include "window/unique_window_class.h"
#include "window_constants.h"

#include <win/class_messages.h>
#include <win/scroll_bars.h>
#include <win/shell.h>
#include <win/today.h>

#include <memory>

namespace {

// The library's module handle, set on attach; the window class and the cover window are registered
// with it.
HINSTANCE g_instance = nullptr;
// Set by InitializeCustomItem or InitializeContainerItem and read by CreateTodayWindow, so one of
// those two must run before the window is made. g_scrollBarShown remembers across WM_SIZE whether
// the parent showed a scroll bar.
DWORD g_embedded = 0, g_tabs = 0, g_containerIndent = 0, g_scrollBarShown = 0;
// Made on the first CreateTodayWindow and released on library detach.
std::unique_ptr<CUniqueWindowClass> g_itemClass;

// Installed as the client settings' saved callback in CreateTodayWindow.
void NotifySettingsSaved(void*) { NotifyMainProgram(1); }

// Runs from the shrink timer; every path kills that timer so it fires once for each shrink.
void RefreshTodayScreen(HWND window) {
  HWND parent = GetParent(window);
  // A Today screen scrolled down is left alone; one with a scroll bar at its top is refreshed.
  if (parent && (GetWindowLongW(parent, GWL_STYLE) & WS_VSCROLL)) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    if (GetScrollInfo(parent, SB_VERT, &info) && info.nPos != 0) {
      KillTimer(window, TIMER_SHRINK);
      return;
    }
  }
  if (parent) {
    // Scrolling to the top and then ending the scroll lets the parent settle its layout before the
    // forced repaint.
    SendMessageW(parent, WM_VSCROLL, SB_TOP, 0);
    SendMessageW(parent, WM_VSCROLL, SB_ENDSCROLL, 0);
    InvalidateRect(parent, nullptr, FALSE);
    UpdateWindow(parent);
  }
  KillTimer(window, TIMER_SHRINK);
}

// A topmost empty window over the vacated area for a moment makes the windows beneath redraw it.
void ForceTodayRepaint(int top) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = g_instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = u"QorPocketEmptyWindow";
    // A failed registration leaves the flag false, so the next call tries again.
    registered = RegisterClassW(&wc) != 0;
  }
  HDC screen = GetDC(nullptr);
  // The cover spans the full screen width from the given top down to the screen's bottom; for
  // example, a 320-pixel-high screen and a top of 120 give a 200-pixel-high cover.
  const int width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES) - top;
  ReleaseDC(nullptr, screen);
  HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"QorPocketEmptyWindow", u"QorPocketEmptyUpdateWindow",
                               WS_POPUP | WS_VISIBLE, 0, top, width, height, nullptr, nullptr, g_instance, nullptr);
  // Blocks the calling thread for 50 ms while the cover is shown, so the windows beneath get it as
  // an area to repaint when it goes.
  Sleep(50);
  if (cover) DestroyWindow(cover);
}

// Always returns 0; the result travels through the DWORD at lParam, which is cleared first so that
// any refusal or missing record reads as 0.
LRESULT AnswerContainerQuery(CTodayView* view, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* answer = reinterpret_cast<DWORD*>(lParam);
  if (!answer) return 0;
  *answer = 0;
  if (!view || !wParam) return 0;
  switch (message) {
    case TODAY_QUERY_RANGE: {
      auto* query = reinterpret_cast<TODAY_RANGE_QUERY*>(wParam);
      int first = 0, last = 0;
      // The first and last days are written only when the view has a range; otherwise the answer
      // stays 0 and the record is left as it was.
      if (view->GetForecastRange(first, last)) {
        query->firstDay = first;
        query->lastDay = last;
        *answer = 1;
      }
      break;
    }
    case TODAY_QUERY_DAY_ICON: {
      auto* query = reinterpret_cast<TODAY_DAY_ICON_QUERY*>(wParam);
      *answer = view->CopyDayIcon(query->pixels, query->day, query->iconSize, query->dayTemperature, query->nightTemperature);
      break;
    }
    case TODAY_QUERY_SHOW_DAY:
      *answer = view->ShowDay(reinterpret_cast<TODAY_SHOW_DAY_QUERY*>(wParam)->day);
      break;
    default: break;
  }
  return 0;
}

}  // namespace

HINSTANCE GetTodayInstance() { return g_instance; }

void OnTodayLibraryAttach(HINSTANCE instance) {
  g_instance = instance;
  // Runs at load, before any entry point is called.
  UseTodayClientIdentity();
}

void OnTodayLibraryDetach() {
  // The class is released before the weather globals are unloaded.
  g_itemClass.reset();
  GetWeatherGlobals().Unload();
}

HRESULT ReadTodayItemSettings(LPCWSTR itemName, TODAY_ITEM_INFO* info) {
  if (!info) return E_FAIL;
  *info = TODAY_ITEM_INFO{};
  if (!itemName || !*itemName) return E_FAIL;
  CVORegistry item(HKEY_LOCAL_MACHINE, CString(TODAY_ITEMS_KEY) + itemName, FALSE, TRUE);
  // An item that is enabled on its own is not embedded: success with the cleared record.
  if (item.GetKey() && item.GetDWORD(u"Enabled", 0) != 0) return 0;
  const CString container = item.GetKey() ? item.GetString(u"STEmbedded", nullptr) : CString();
  if (container.IsEmpty()) return 0;
  // The container must have its own key under the Today items; otherwise the item counts as not
  // embedded.
  CVORegistry host(HKEY_LOCAL_MACHINE, CString(TODAY_ITEMS_KEY) + container, FALSE, TRUE);
  if (!host.GetKey()) return 0;
  info->embedded = 1;
  wcsncpy(info->containerName, container, 260);
  info->possibleTabs = host.GetDWORD(u"STCPossibleTabs", 0);
  info->currentTabs = host.GetDWORD(u"STCCurrentTabs", 0);
  info->recommendedIndent = host.GetDWORD(u"STCRecommendedIndent", 0);
  info->version = host.GetDWORD(u"STCVersion", 0);
  TODAY_ITEM_INFO outer{};
  // A chain of containers that names itself would never end: it stops where it loops.
  static thread_local int depth = 0;
  // Past eight nested containers the walk ends with success and only the nearest container's
  // values.
  if (depth > 8) return 0;
  ++depth;
  const HRESULT hr = ReadTodayItemSettings(container, &outer);
  --depth;
  if (FAILED(hr)) return hr;
  // Tab bits from every embedding container further out are OR-ed into the nearest one's.
  if (outer.embedded) {
    info->possibleTabs |= outer.possibleTabs;
    info->currentTabs |= outer.currentTabs;
  }
  return 0;
}

HWND CreateTodayWindow(HWND parent) {
  if (!g_itemClass) {
    g_itemClass = std::make_unique<CUniqueWindowClass>(u"Tessoly", TodayWndProc, g_instance);
    // The container's queries point at its record (wParam) and its answer (lParam), the Today
    // screen's height query at its record of the item: they are taken only from the process the
    // item lives in.
    static const CLASSMESSAGEKIND kQueries[] = {{TODAY_QUERY_RANGE, CMK_POINTERS},
                                                {TODAY_QUERY_DAY_ICON, CMK_POINTERS},
                                                {TODAY_QUERY_SHOW_DAY, CMK_POINTERS},
                                                {WM_TODAYCUSTOM_QUERYREFRESHCACHE, CMK_POINTERS}};
    // An empty class name means the class could not be made; the queries are then not declared and
    // no window is created.
    if (*g_itemClass->GetName()) DeclareClassMessages(g_itemClass->GetName(), kQueries, 4);
  }
  if (!*g_itemClass->GetName()) return nullptr;
  GetClientConfig().SetSavedCallback(NotifySettingsSaved, nullptr);
  // Starts at zero height; the Today screen learns the real height through
  // WM_TODAYCUSTOM_QUERYREFRESHCACHE.
  HWND window = CreateWindowExW(0, g_itemClass->GetName(), u"", WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                GetSystemMetrics(SM_CXSCREEN), 0, parent, nullptr, g_instance, nullptr);
  if (!window) return nullptr;
  // The view is not kept here; TodayWndProc finds it through CTodayView::Current() and deletes it
  // on WM_DESTROY.
  new CTodayView(g_instance, window, IsHiResScreen() ? 109 : 107, g_embedded != 0, g_tabs != 0,
                 static_cast<int>(g_containerIndent));
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return window;
}

HWND InitializeCustomItem(void* item, HWND parent) {
  CleanUpSkinArchives();
  auto* record = static_cast<TODAYLISTITEM*>(item);
  if (!record || !record->fEnabled) return nullptr;
  TODAY_ITEM_INFO info{};
  // A failure to read the settings creates no window, while a non-embedded item gets the cleared
  // values.
  if (FAILED(ReadTodayItemSettings(TODAY_ITEM_NAME, &info))) return nullptr;
  g_embedded = info.embedded;
  // Only bit 0 of the possible tabs is used.
  g_tabs = info.possibleTabs & 1;
  g_containerIndent = info.recommendedIndent;
  return CreateTodayWindow(parent);
}

BOOL CustomItemOptionsDlgProc(HWND dialog, UINT message, UINT, LONG_PTR) {
  if (message == WM_INITDIALOG) {
    // No dialog is shown: it closes at once with IDCANCEL and the options program opens in its
    // place.
    EndDialog(dialog, IDCANCEL);
    LaunchOptionsProgram();
  }
  return 0;
}

HWND InitializeContainerItem(void*, void*, HWND parent) {
  CleanUpSkinArchives();
  // Called by a container, so the item is always embedded, with tabs and an indent of 2.
  g_embedded = 1;
  g_tabs = 1;
  g_containerIndent = 2;
  return CreateTodayWindow(parent);
}

LRESULT CALLBACK TodayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CTodayView* view = CTodayView::Current();
  // A view belonging to another window is treated as none, so this window's messages never reach
  // it.
  if (view && view->Window() != window) view = nullptr;
  switch (message) {
    case WM_DESTROY:
      delete view;
      return 0;
    case WM_SIZE: {
      HWND parent = GetParent(window);
      if (!parent) return 0;
      RECT outer{}, inner{};
      GetWindowRect(parent, &outer);
      GetClientRect(parent, &inner);
      // A wider frame than client area means the parent has a vertical scroll bar; for example,
      // 240 against 229 gives 11, above the 4-pixel allowance. The scroll-to-top is sent only
      // once, when the bar disappears.
      if ((outer.right - outer.left) - (inner.right - inner.left) > 4) {
        g_scrollBarShown = 1;
      } else if (g_scrollBarShown) {
        g_scrollBarShown = 0;
        SendMessageW(parent, WM_VSCROLL, SB_TOP, 0);
      }
      return 0;
    }
    // The view paints the whole area itself, so skipping the erase avoids flicker.
    case WM_ERASEBKGND: return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (view) view->Paint(dc, false);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      if (wParam == TIMER_SHRINK) {
        KillTimer(window, TIMER_SHRINK);
        RECT rect{};
        GetWindowRect(window, &rect);
        // Handled only on platforms other than Pocket PC WM5; the window's bottom edge is where
        // the area it gave up begins.
        if (!IsPocketPcWm5()) {
          RefreshTodayScreen(window);
          ForceTodayRepaint(rect.bottom);
        }
      } else if (view) {
        view->OnTimer(wParam);
      }
      break;
    case WM_LBUTTONDOWN:
      if (view) view->OnPress(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONUP:
      if (view) view->OnTap(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_TODAY_RELOAD:
      if (view) view->ReloadAndRepaint((wParam & 1) != 0);
      break;
    case WM_SETTINGCHANGE:
      // The input panel's own changes leave the locale as it was.
      if (view && wParam != SPI_SETSIPINFO) view->OnSettingChange();
      break;
    case WM_SYSCOLORCHANGE:
      if (view) view->OnThemeChange();
      break;
    case TODAY_QUERY_RANGE:
    case TODAY_QUERY_DAY_ICON:
    case TODAY_QUERY_SHOW_DAY: return AnswerContainerQuery(view, message, wParam, lParam);
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
      auto* record = reinterpret_cast<TODAYLISTITEM*>(wParam);
      if (!record || !view) return 1;
      const DWORD height = static_cast<DWORD>(view->ItemHeight());
      // Returning 0 tells the Today screen the height is unchanged; 1 asks it to relayout with the
      // new cyp. A missing record or view also returns 1.
      if (height == record->cyp) return 0;
      // Only a shrink leaves an area behind, so only a shrink arms the 100 ms timer that refreshes
      // the screen.
      if (height < record->cyp) SetTimer(window, TIMER_SHRINK, 100, nullptr);
      record->cyp = height;
      return 1;
    }
    case WM_TODAYCUSTOM_RECEIVEDSELECTION:
      if (view) view->OnReceivedSelection(static_cast<UINT>(wParam));
      return 1;
    case WM_TODAYCUSTOM_LOSTSELECTION:
      if (view) view->OnLostSelection();
      return 0;
    case WM_TODAYCUSTOM_USERNAVIGATION: return view ? view->OnUserNavigation(static_cast<UINT>(wParam)) : 0;
    case WM_TODAYCUSTOM_ACTION:
      if (view) view->OnAction();
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
