// The tab control: one row of tabs along the bottom (TCS_BOTTOM, as in property sheets) or the
// top, the chosen tab joined to the page area, tabs narrowed evenly when they do not fit.
#include "control_base.h"
#include "item_views.h"

#include <win/dialogs.h>
#include <win/painting.h>
#include <win/tab_control.h>
#include <win/text.h>
#include <win/window_rects.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace qor::controls {
namespace {

struct Tab {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
};

struct TabState : ControlState {
  std::vector<Tab> tabs;
  int current = -1;
};

ControlState* Make() { return new TabState; }

bool AtBottom(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & TCS_BOTTOM) != 0; }

// The suite's one tab font, for a tab control given none: the dialogs' regular Tahoma, a 13
// pixel cell at 96 dpi.
LOGFONTW OwnTabLogFont() {
  LOGFONTW lf{};
  lf.lfHeight = ScaledPixels(13);
  lf.lfWeight = FW_NORMAL;
  const char16_t face[] = u"Tahoma";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return lf;
}

// A font of that description, made once and kept, as stock fonts are.
HFONT KeptFont(const LOGFONTW& lf) {
  static std::mutex lock;
  static auto* fonts = new std::map<std::tuple<std::u16string, LONG, LONG, BYTE>, HFONT>;
  std::lock_guard<std::mutex> guard(lock);
  HFONT& font = (*fonts)[{std::u16string(lf.lfFaceName), lf.lfHeight, lf.lfWeight, lf.lfItalic}];
  if (!font) font = CreateFontIndirectW(&lf);
  return font;
}

HFONT TabFont(const TabState& s) { return s.font ? s.font : KeptFont(OwnTabLogFont()); }

int StripHeight(const TabState& s) { return FontLineHeight(TabFont(s)) + ScaledPixels(8); }

int LabelRoom(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(0, static_cast<int>(client.right) - 2 * ScaledPixels(2));
}

int LabelsWidth(HFONT font, const TabState& s) {
  int total = 0;
  for (const Tab& tab : s.tabs) total += FontTextWidth(font, tab.text);
  return total;
}

// The font the labels are drawn in: the tab font where every label fits with at least 5 pixels
// (at 96 dpi) either side of it, else the same font a pixel smaller, then two, so that on a
// narrow screen the labels keep clear of their tabs' sides rather than touch them. The strip
// keeps the tab font's height.
HFONT LabelFont(HWND hwnd, const TabState& s) {
  const HFONT font = TabFont(s);
  const int room = LabelRoom(hwnd), comfortable = static_cast<int>(s.tabs.size()) * ScaledPixels(10);
  if (LabelsWidth(font, s) + comfortable <= room) return font;
  LOGFONTW lf{};
  if (GetObjectW(font, sizeof lf, &lf) != sizeof lf || lf.lfHeight == 0) return font;
  const LONG sign = lf.lfHeight < 0 ? -1 : 1, height = lf.lfHeight * sign;
  HFONT smaller = font;
  for (int step = 1; step <= 2; ++step) {
    lf.lfHeight = sign * std::max<LONG>(1, height - ScaledPixels(step));
    smaller = KeptFont(lf);
    if (LabelsWidth(smaller, s) + comfortable <= room) break;
  }
  return smaller;
}

std::vector<RECT> TabRects(HWND hwnd, const TabState& s) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int height = StripHeight(s);
  const int top = AtBottom(hwnd) ? client.bottom - height : 0;
  const int margin = ScaledPixels(2);
  const int room = LabelRoom(hwnd);
  const HFONT font = LabelFont(hwnd, s);
  std::vector<int> texts;
  int totalText = 0;
  for (const Tab& tab : s.tabs) {
    texts.push_back(FontTextWidth(font, tab.text));
    totalText += texts.back();
  }
  // Each tab gets its text and room either side: 12 pixels at 96 dpi where all fit, less (down to
  // 4) where they would not, so that a narrow screen still shows every title whole; only where
  // even that is too wide are the tabs narrowed, each by its share.
  const int count = static_cast<int>(texts.size());
  int padding = ScaledPixels(12);
  if (count > 0 && totalText + count * padding > room)
    padding = std::max(ScaledPixels(4), (room - totalText) / count);
  const int total = totalText + count * padding;
  std::vector<RECT> rects;
  int left = margin;
  for (int text : texts) {
    const int w = text + padding;
    const int width = total > room && total > 0 ? w * room / total : w;
    rects.push_back(RECT{left, top, left + width, top + height});
    left += width;
  }
  return rects;
}

void Fill(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

void Paint(HWND hwnd, TabState& s, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool bottom = AtBottom(hwnd);
  const int height = StripHeight(s);
  RECT strip = client;
  RECT page = client;
  if (bottom) strip.top = page.bottom = client.bottom - height;
  else strip.bottom = page.top = height;
  Fill(dc, page, COLOR_WINDOW);
  Fill(dc, strip, COLOR_BTNFACE);
  HGDIOBJ oldFont = SelectObject(dc, LabelFont(hwnd, s));
  SetBkMode(dc, TRANSPARENT);
  HPEN frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HGDIOBJ oldPen = SelectObject(dc, frame);
  // The edge between the tabs and the page, broken where the chosen tab joins the page.
  const int edge = bottom ? strip.top : strip.bottom - 1;
  MoveToEx(dc, 0, edge, nullptr);
  LineTo(dc, client.right, edge);
  const std::vector<RECT> rects = TabRects(hwnd, s);
  for (size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    const bool chosen = static_cast<int>(i) == s.current;
    if (chosen) {
      RECT face = r;
      if (bottom) face.bottom -= ScaledPixels(2);
      else face.top += ScaledPixels(2);
      Fill(dc, face, COLOR_WINDOW);
    }
    // The sides and the far edge of the tab.
    const int farEdge = bottom ? r.bottom - ScaledPixels(2) : r.top + ScaledPixels(2);
    MoveToEx(dc, r.left, edge, nullptr);
    LineTo(dc, r.left, farEdge);
    LineTo(dc, r.right - 1, farEdge);
    LineTo(dc, r.right - 1, edge);
    SetTextColor(dc, GetSysColor(chosen ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    const Tab& tab = s.tabs[i];
    RECT text{r.left + ScaledPixels(1), r.top, r.right - ScaledPixels(1), r.bottom};
    DrawTextW(dc, tab.text.c_str(), static_cast<int>(tab.text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, oldPen);
  DeleteObject(frame);
  if (oldFont) SelectObject(dc, oldFont);
}

bool Alive(HWND hwnd, const TabState& s) { return IsWindow(hwnd) && StateOf(hwnd) == &s; }

// The user's choice: asked of the parent first, then told.
void Choose(HWND hwnd, TabState& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.tabs.size()) || index == s.current) return;
  NMHDR header{};
  if (SendNotify(hwnd, TCN_SELCHANGING, &header) || !Alive(hwnd, s)) return;
  if (index >= static_cast<int>(s.tabs.size())) return;
  s.current = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  SendNotify(hwnd, TCN_SELCHANGE, &header);
}

int HitTab(HWND hwnd, const TabState& s, POINT point) {
  const std::vector<RECT> rects = TabRects(hwnd, s);
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], point)) return static_cast<int>(i);
  return -1;
}

LRESULT OnTabMessage(HWND hwnd, TabState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  const int count = static_cast<int>(s.tabs.size());
  switch (message) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMW: {
      auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || index < 0) return -1;
      Tab tab;
      if ((item->mask & TCIF_TEXT) && item->pszText) tab.text.assign(item->pszText, std::min(lstrlenW(item->pszText), 1024));
      if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
      if (item->mask & TCIF_PARAM) tab.param = item->lParam;
      const int at = std::min(index, count);
      s.tabs.insert(s.tabs.begin() + at, std::move(tab));
      if (s.current >= at) ++s.current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!item || index < 0 || index >= count) return FALSE;
      Tab& tab = s.tabs[index];
      if (message == TCM_GETITEMW) {
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) lstrcpynW(item->pszText, tab.text.c_str(), item->cchTextMax);
        if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
        if (item->mask & TCIF_PARAM) item->lParam = tab.param;
        return TRUE;
      }
      if ((item->mask & TCIF_TEXT) && item->pszText) tab.text.assign(item->pszText, std::min(lstrlenW(item->pszText), 1024));
      if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
      if (item->mask & TCIF_PARAM) tab.param = item->lParam;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= count) return FALSE;
      s.tabs.erase(s.tabs.begin() + index);
      if (s.current == index) s.current = -1;
      else if (s.current > index) --s.current;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      s.tabs.clear();
      s.current = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL: return s.current;
    case TCM_SETCURSEL: {
      if (index < 0 || index >= count) return -1;
      const int old = s.current;
      s.current = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || index < 0 || index >= count) return FALSE;
      *r = TabRects(hwnd, s)[index];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      const int hit = HitTab(hwnd, s, info->pt);
      info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return hit;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      const int height = StripHeight(s) * (wParam ? -1 : 1);
      if (AtBottom(hwnd)) r->bottom -= height;
      else r->top += height;
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<TabState>(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &Make);
  if (message >= TCM_FIRST && message < TCM_FIRST + 0x100) return OnTabMessage(hwnd, *s, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(hwnd, *s, dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      Choose(hwnd, *s, HitTab(hwnd, *s, point));
      return 0;
    }
    case WM_KEYDOWN: {
      NMTCKEYDOWN info{};
      info.wVKey = static_cast<WORD>(wParam);
      info.flags = static_cast<UINT>(HIWORD(lParam));
      SendNotify(hwnd, TCN_KEYDOWN, &info.hdr);
      if (!Alive(hwnd, *s)) return 0;
      if (wParam == VK_LEFT) Choose(hwnd, *s, s->current - 1);
      else if (wParam == VK_RIGHT) Choose(hwnd, *s, s->current + 1);
      return 0;
    }
    case WM_SETFONT: {
      const LRESULT result = ControlDefault(hwnd, message, wParam, lParam, &Make);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &Make);
  }
}

}  // namespace qor::controls
