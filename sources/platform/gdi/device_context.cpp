// Device contexts: memory DCs over a selected bitmap, window DCs over a window's part of its
// top-level surface, and the screen DC.
#include "gdi_objects.h"
#include "thread_cache.h"

#include <win/kernel.h>
#include <win/system_info.h>
#include <win/device.h>
#include <win/window.h>
#include <win/window_geometry.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <algorithm>
#include <array>

namespace qor::gdi {
namespace {

// A memory DC starts with a 1 x 1 monochrome bitmap, as on Windows, so that selecting a bitmap
// always gives back a handle that can be selected again.
HBITMAP DefaultBitmap() {
  static HBITMAP bitmap = [] {
    auto b = std::make_shared<BitmapObject>();
    b->stock = true;
    Surface& s = b->surface;
    s.width = s.height = 1;
    s.bpp = 1;
    s.stride = 4;
    s.storage.AllocateZeroed(4);
    s.bits = s.storage.data();
    s.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    return static_cast<HBITMAP>(InsertObject(b));
  }();
  return bitmap;
}

void InitState(DcState* state) {
  state->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  state->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  state->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HDC MakeDc(DcKind kind, HWND hwnd) {
  auto dc = std::make_shared<DcObject>();
  dc->dcKind = kind;
  dc->hwnd = hwnd;
  InitState(&dc->state);
  if (kind == DcKind::Memory) {
    dc->state.bitmap = DefaultBitmap();
  }
  return static_cast<HDC>(InsertObject(dc));
}

bool KeptOutOfSight(HWND hwnd) {
  return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)) & qor::window_state::kExStyleOutOfSight) != 0;
}

// A child window draws only inside the client areas of the windows that hold it, as a window
// scrolled or laid out past its parent's edge would otherwise draw over its parent's neighbours;
// and nowhere while it, or a window holding it, is kept out of sight.
void ClipToAncestors(HWND hwnd, RECT* clip) {
  for (int depth = 0; depth < 64 && (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_CHILD); ++depth) {
    if (KeptOutOfSight(hwnd)) {
      *clip = RECT{0, 0, 0, 0};
      return;
    }
    hwnd = GetParent(hwnd);
    POINT origin{0, 0};
    SIZE size{0, 0};
    if (!hwnd || !WindowPlacementInSurface(hwnd, &origin, &size)) return;
    const RECT client{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
    IntersectRect(clip, clip, &client);  // empty when they do not meet
  }
}

void Unselect(HBITMAP bitmap, HDC hdc) {
  auto b = LookupBitmap(bitmap);
  if (b && !b->stock && b->selectedInto == hdc) b->selectedInto = nullptr;
}

// Only this process's windows tell the geometry counter when they move: a window inside
// another process's window is placed afresh for every drawing call.
bool AllOfThisProcess(HWND hwnd) {
  for (int depth = 0; hwnd && depth < 64; ++depth) {
    if (!qor::window_state::IsLocal(hwnd)) return false;
    if (!(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_CHILD)) return true;
    hwnd = GetParent(hwnd);
  }
  return false;
}

bool PlaceWindowDc(const DcObject& dc, KeptPlacement* kept) {
  HBITMAP handle = nullptr;
  kept->bitmap = SurfaceOfTopLevel(TopLevelOf(dc.hwnd), &handle);
  SIZE size{0, 0};
  if (!kept->bitmap || !WindowPlacementInSurface(dc.hwnd, &kept->origin, &size)) return false;
  RECT window{0, 0, 0, 0};
  if (dc.wholeWindow && GetWindowRect(dc.hwnd, &window)) size = SIZE{window.right - window.left, window.bottom - window.top};
  const Surface& s = kept->bitmap->surface;
  RECT mine{kept->origin.x, kept->origin.y, kept->origin.x + size.cx, kept->origin.y + size.cy};
  ClipToAncestors(dc.hwnd, &mine);
  const RECT whole{0, 0, s.width, s.height};
  if (!IntersectRect(&kept->clip, &mine, &whole)) kept->clip = RECT{0, 0, 0, 0};
  return true;
}

// Where this thread's window DCs lay lately: a paint gets a new DC each time, and working out
// its place again costs as much as several of its drawing calls. An entry stands while the
// placement stamp has not moved, which any change to a window of the process (made, destroyed,
// moved, restyled), the device or the screen settings moves; entries of an older stamp are let
// go as soon as the thread looks, so that they keep no old surface alive for long.
struct RecentPlacement {
  HWND hwnd = nullptr;
  bool wholeWindow = false;
  KeptPlacement placement;
};
using RecentPlacements = std::array<RecentPlacement, 4>;

bool FindRecentPlacement(const DcObject& dc, const PlacementStamp& now, KeptPlacement* out) {
  RecentPlacements* placements = ThreadCache<RecentPlacements>();
  if (!placements) return false;
  bool found = false;
  for (RecentPlacement& recent : *placements) {
    if (!recent.hwnd) continue;
    if (!(recent.placement.stamp == now)) {
      recent = RecentPlacement{};
    } else if (!found && recent.hwnd == dc.hwnd && recent.wholeWindow == dc.wholeWindow) {
      *out = recent.placement;
      found = true;
    }
  }
  return found;
}

void RememberPlacement(const DcObject& dc, const KeptPlacement& placement) {
  RecentPlacements* placements = ThreadCache<RecentPlacements>();
  if (!placements) return;
  for (size_t i = placements->size() - 1; i > 0; --i) (*placements)[i] = std::move((*placements)[i - 1]);
  (*placements)[0] = RecentPlacement{dc.hwnd, dc.wholeWindow, placement};
}

}  // namespace

void HeldDamage::Add(const std::shared_ptr<BitmapObject>& drawn, const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (bitmap && bitmap != drawn) HandOn();
  if (!bitmap) {
    bitmap = drawn;
    rect = r;
    return;
  }
  rect = RECT{std::min(rect.left, r.left), std::min(rect.top, r.top), std::max(rect.right, r.right),
              std::max(rect.bottom, r.bottom)};
}

void HeldDamage::HandOn() {
  if (bitmap) bitmap->Drawn(rect);
  bitmap = nullptr;
  rect = RECT{0, 0, 0, 0};
}

PlacementStamp CurrentPlacementStamp() {
  return PlacementStamp{qor::window_state::GeometryGeneration(), qor::device::RootGeneration(), SettingsWrites()};
}

bool ResolveTarget(const DcObject& dc, Target* t) {
  switch (dc.dcKind) {
    case DcKind::Memory:
      t->bitmap = LookupBitmap(dc.state.bitmap);
      t->origin = POINT{0, 0};
      break;
    case DcKind::Screen:
      t->bitmap = LookupBitmap(qor::gdi::ScreenSurface());
      t->origin = POINT{0, 0};
      break;
    case DcKind::Window: {
      // Walking the window and its parents costs more than most drawing calls, so the place is
      // kept until a window of the process changes. The stamp is read first: a change made
      // while the place is worked out moves the counter past it.
      const PlacementStamp now = CurrentPlacementStamp();
      KeptPlacement& kept = dc.placement;
      if ((!kept.valid || !(kept.stamp == now)) && !FindRecentPlacement(dc, now, &kept)) {
        kept = KeptPlacement{};
        if (!PlaceWindowDc(dc, &kept)) {
          kept = KeptPlacement{};
          return false;
        }
        kept.stamp = now;
        kept.valid = AllOfThisProcess(dc.hwnd);
        if (kept.valid) RememberPlacement(dc, kept);
      }
      t->bitmap = kept.bitmap;
      t->origin = kept.origin;
      t->clip = kept.clip;
      if (!kept.valid) kept = KeptPlacement{};
      break;
    }
  }
  if (!t->bitmap) return false;
  if (dc.holdsDamage) t->held = &dc.heldDamage;
  t->drawing = t->bitmap->drawings.fetch_add(1, std::memory_order_relaxed) + 1;
  if (dc.dcKind != DcKind::Window) t->clip = RECT{0, 0, t->bitmap->surface.width, t->bitmap->surface.height};
  if (dc.hasClip) {
    RECT extra{dc.clip.left + t->origin.x, dc.clip.top + t->origin.y, dc.clip.right + t->origin.x,
               dc.clip.bottom + t->origin.y};
    RECT both;
    if (!IntersectRect(&both, &t->clip, &extra)) both = RECT{0, 0, 0, 0};
    t->clip = both;
  }
  return true;
}

bool ClipToTarget(const Target& t, RECT r, RECT* out) {
  // Every drawing call comes here: worked out in place rather than through the exported
  // rectangle calls.
  const RECT both{std::max(r.left + t.origin.x, t.clip.left), std::max(r.top + t.origin.y, t.clip.top),
                  std::min(r.right + t.origin.x, t.clip.right), std::min(r.bottom + t.origin.y, t.clip.bottom)};
  if (both.right <= both.left || both.bottom <= both.top) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = both;
  return true;
}

}  // namespace qor::gdi

using namespace qor::gdi;

HDC GetDC(HWND hwnd) {
  if (!hwnd) return MakeDc(DcKind::Screen, nullptr);
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return MakeDc(DcKind::Window, hwnd);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  HDC hdc = GetDC(hwnd);
  if (auto dc = LookupDc(hdc)) dc->wholeWindow = true;
  return hdc;
}

int ReleaseDC(HWND /*hwnd*/, HDC hdc) {
  auto dc = LookupDc(hdc);
  if (!dc || dc->dcKind == DcKind::Memory) return 0;
  // Only the call that takes the handle out releases it: another thread's release of the same
  // DC at the same moment is told it failed.
  if (!RemoveObject(hdc)) return 0;
  dc->holdsDamage = false;
  dc->heldDamage.HandOn();  // the end of a paint: what it drew shows now
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !LookupDc(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return MakeDc(DcKind::Memory, nullptr);
}

BOOL DeleteDC(HDC hdc) {
  auto dc = LookupDc(hdc);
  if (!dc) return FALSE;
  if (!RemoveObject(hdc)) return FALSE;  // another thread deleted it at the same moment
  Unselect(dc->state.bitmap, hdc);
  for (const DcState& s : dc->saved) Unselect(s.bitmap, hdc);
  dc->holdsDamage = false;
  dc->heldDamage.HandOn();
  return TRUE;
}

int SaveDC(HDC hdc) {
  auto dc = LookupDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDc) {
  auto dc = LookupDc(hdc);
  if (!dc) return FALSE;
  int count = static_cast<int>(dc->saved.size());
  int index = savedDc < 0 ? count + savedDc : savedDc - 1;  // negative: relative to the newest
  if (index < 0 || index >= count) return FALSE;
  HBITMAP before = dc->state.bitmap;
  dc->state = dc->saved[static_cast<size_t>(index)];
  dc->saved.resize(static_cast<size_t>(index));
  if (before != dc->state.bitmap) {
    Unselect(before, hdc);
    if (auto b = LookupBitmap(dc->state.bitmap); b && !b->stock) b->selectedInto = hdc;
  }
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = LookupDc(hdc);
  auto o = LookupObject(object);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  DcState& s = dc->state;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case ObjectKind::Bitmap: {
      if (dc->dcKind != DcKind::Memory) return nullptr;
      auto b = std::static_pointer_cast<BitmapObject>(o);
      if (!b->stock && b->selectedInto && b->selectedInto != hdc) return nullptr;  // one DC at a time
      old = s.bitmap;
      Unselect(s.bitmap, hdc);
      s.bitmap = static_cast<HBITMAP>(object);
      if (!b->stock) b->selectedInto = hdc;
      return old;
    }
    case ObjectKind::Brush: old = s.brush; s.brush = static_cast<HBRUSH>(object); return old;
    case ObjectKind::Pen: old = s.pen; s.pen = static_cast<HPEN>(object); return old;
    case ObjectKind::Font: old = s.font; s.font = static_cast<HFONT>(object); return old;
    case ObjectKind::Dc: return nullptr;
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = LookupDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return dc->state.bitmap;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_PEN: return dc->state.pen;
    case OBJ_FONT: return dc->state.font;
    default: return nullptr;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  if (hdc && !LookupDc(hdc)) return 0;
  const ScreenNumbers s = CurrentScreen();
  switch (index) {
    case HORZRES: return s.screenWidth;
    case VERTRES: return s.screenHeight;
    case HORZSIZE: return s.screenWidth * 254 / (s.dpiX * 10);
    case VERTSIZE: return s.screenHeight * 254 / (s.dpiY * 10);
    case BITSPIXEL: return 16;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return s.dpiX;
    case LOGPIXELSY: return s.dpiY;
    case TECHNOLOGY: return 1;     // a raster display
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0080 | 0x0800;  // blits, bitmaps over 64K, DIBs, stretching
    default: return 0;
  }
}

COLORREF GetTextColor(HDC hdc) {
  auto dc = LookupDc(hdc);
  return dc ? dc->state.textColor : CLR_INVALID;
}
COLORREF SetTextColor(HDC hdc, COLORREF color) {
  auto dc = LookupDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->state.textColor;
  dc->state.textColor = color & 0x00FFFFFF;
  return old;
}
COLORREF GetBkColor(HDC hdc) {
  auto dc = LookupDc(hdc);
  return dc ? dc->state.bkColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  auto dc = LookupDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->state.bkColor;
  dc->state.bkColor = color & 0x00FFFFFF;
  return old;
}
int GetBkMode(HDC hdc) {
  auto dc = LookupDc(hdc);
  return dc ? dc->state.bkMode : 0;
}
int SetBkMode(HDC hdc, int mode) {
  auto dc = LookupDc(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->state.bkMode;
  dc->state.bkMode = mode;
  return old;
}

HBITMAP qor::gdi::CurrentBitmap(HDC hdc) {
  auto dc = LookupDc(hdc);
  if (!dc) return nullptr;
  switch (dc->dcKind) {
    case DcKind::Memory: return dc->state.bitmap;
    case DcKind::Screen: return ScreenSurface();
    case DcKind::Window: {
      HBITMAP handle = nullptr;
      SurfaceOfTopLevel(TopLevelOf(dc->hwnd), &handle);
      return handle;
    }
  }
  return nullptr;
}
