#include "gdi_objects.h"

#include "font_engine.h"
#include "thread_cache.h"

#include <win/kernel.h>

#include <array>
#include <unordered_map>

namespace qor::gdi {
namespace {

constexpr ULONG_PTR kStockBase = 0x100;
constexpr int kStockCount = 16;
constexpr ULONG_PTR kFirstHandle = 0x10000;

struct Table {
  std::mutex lock;
  std::unordered_map<ULONG_PTR, std::shared_ptr<GdiObject>> objects;
  ULONG_PTR next = kFirstHandle;
};

Table& Objects() {
  static Table* table = new Table;  // outlives every static destructor that may still draw
  return *table;
}

std::shared_ptr<GdiObject> MakeStock(int index) {
  auto brush = [](COLORREF c, bool hollow = false) {
    auto b = std::make_shared<BrushObject>();
    b->color = c;
    b->hollow = hollow;
    return std::shared_ptr<GdiObject>(b);
  };
  auto pen = [](COLORREF c, int style = PS_SOLID) {
    auto p = std::make_shared<PenObject>();
    p->color = c;
    p->style = style;
    return std::shared_ptr<GdiObject>(p);
  };
  std::shared_ptr<GdiObject> o;
  switch (index) {
    case WHITE_BRUSH: o = brush(RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: o = brush(RGB(192, 192, 192)); break;
    case GRAY_BRUSH: o = brush(RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: o = brush(RGB(64, 64, 64)); break;
    case BLACK_BRUSH: o = brush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: o = brush(0, true); break;
    case WHITE_PEN: o = pen(RGB(255, 255, 255)); break;
    case BLACK_PEN: o = pen(RGB(0, 0, 0)); break;
    case NULL_PEN: o = pen(0, PS_NULL); break;
    case SYSTEM_FONT: {
      auto f = std::make_shared<FontObject>();
      f->logFont.lfHeight = 0;  // the default size for the screen's dpi
      f->logFont.lfWeight = FW_BOLD;
      const char16_t face[] = u"Tahoma";
      for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) f->logFont.lfFaceName[i] = face[i];
      o = f;
      break;
    }
    default: return nullptr;
  }
  o->stock = true;
  return o;
}

// The handles this thread looked up lately, with their objects, so that drawing, which looks up
// its DC, font and brush on every call, takes no process-wide lock. Why this is sound while other
// threads create and delete objects:
// - an entry holds its object, so using it after another thread deleted the handle never
//   touches freed memory;
// - handles are never reused, so an entry can only ever name the object it was filled with;
// - RemoveObject marks the object removed (release) under the table's lock as it takes the
//   handle out; an entry is used only while its object reads not removed (acquire). A lookup
//   that reads "not removed" is ordered before the removal, the answer the locked lookup gives
//   a moment earlier; a thread that learnt of the deletion (the deleting thread itself, or one
//   told by it through any synchronisation) reads "removed" and asks the table, which has it no
//   more.
// Bitmaps are not kept: a deleted bitmap's pixels would stay alive in other threads' entries.
// The few other objects an entry may keep alive after their deletion are small, bounded by the
// entries of each thread, and let go when the thread next meets them or ends.
struct RecentHandles {
  struct Entry {
    ULONG_PTR handle = 0;
    std::shared_ptr<GdiObject> object;
  };
  static constexpr size_t kEntries = 8;  // handles go up in fours: neighbours take different entries
  std::array<Entry, kEntries> entries;
  Entry& For(ULONG_PTR value) { return entries[(value >> 2) % kEntries]; }
};

}  // namespace

uint64_t NewBitmapSerial() {
  static std::atomic<uint64_t> serials{0};
  return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) {
  if (!object) return nullptr;
  Table& t = Objects();
  std::lock_guard<std::mutex> guard(t.lock);
  ULONG_PTR value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HGDIOBJ>(value);
}

std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle) {
  auto value = reinterpret_cast<ULONG_PTR>(handle);
  if (!value) return nullptr;
  RecentHandles* kept = ThreadCache<RecentHandles>();
  if (kept) {
    RecentHandles::Entry& recent = kept->For(value);
    if (recent.handle == value) {
      if (!recent.object->removed.load(std::memory_order_acquire)) return recent.object;
      recent = RecentHandles::Entry{};
    }
  }
  std::shared_ptr<GdiObject> found;
  {
    Table& t = Objects();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(value);
    if (it != t.objects.end()) {
      found = it->second;
    } else if (value >= kStockBase && value < kStockBase + kStockCount) {
      found = MakeStock(static_cast<int>(value - kStockBase));
      if (found) t.objects.emplace(value, found);
    }
  }
  if (kept && found && found->kind != ObjectKind::Bitmap) kept->For(value) = RecentHandles::Entry{value, found};
  return found;
}

bool RemoveObject(HGDIOBJ handle) {
  const auto value = reinterpret_cast<ULONG_PTR>(handle);
  std::shared_ptr<GdiObject> doomed;  // destroyed outside the lock
  {
    Table& t = Objects();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(value);
    if (it == t.objects.end() || it->second->stock) return false;
    doomed = std::move(it->second);
    t.objects.erase(it);
    doomed->removed.store(true, std::memory_order_release);
  }
  if (RecentHandles* kept = ThreadCache<RecentHandles>(); kept && kept->For(value).handle == value)
    kept->For(value) = RecentHandles::Entry{};
  return true;
}

bool BrushColor(HBRUSH brush, COLORREF* color) {
  auto value = reinterpret_cast<ULONG_PTR>(brush);
  if (value >= 1 && value <= COLOR_GRADIENTINACTIVECAPTION + 1) {
    *color = GetSysColor(static_cast<int>(value - 1));
    return true;
  }
  auto b = LookupBrush(brush);
  if (!b || b->hollow) return false;
  *color = b->systemColor >= 0 ? GetSysColor(b->systemColor) : b->color;
  return true;
}

}  // namespace qor::gdi

using namespace qor::gdi;

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= kStockCount || !MakeStock(index)) return nullptr;
  return reinterpret_cast<HGDIOBJ>(kStockBase + static_cast<ULONG_PTR>(index));
}

BOOL DeleteObject(HGDIOBJ object) {
  auto o = LookupObject(object);
  if (!o || o->kind == ObjectKind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;  // stock objects stay
  if (o->kind == ObjectKind::Bitmap) {
    auto bitmap = std::static_pointer_cast<BitmapObject>(o);
    if (bitmap->selectedInto) return FALSE;  // still selected: Windows refuses too
  }
  return RemoveObject(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = LookupObject(object);
  if (!o) return 0;
  switch (o->kind) {
    case ObjectKind::Bitmap: return OBJ_BITMAP;
    case ObjectKind::Brush: return OBJ_BRUSH;
    case ObjectKind::Pen: return OBJ_PEN;
    case ObjectKind::Font: return OBJ_FONT;
    case ObjectKind::Dc:
      return std::static_pointer_cast<DcObject>(o)->dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushObject>();
  b->color = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(InsertObject(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  auto b = std::make_shared<BrushObject>();
  b->color = brush->lbColor & 0x00FFFFFF;
  b->hollow = brush->lbStyle == BS_NULL;
  return static_cast<HBRUSH>(InsertObject(b));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_shared<PenObject>();
  p->style = style;
  p->width = width < 1 ? 1 : width;
  p->color = color & 0x00FFFFFF;
  return static_cast<HPEN>(InsertObject(p));
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  auto o = LookupObject(object);
  if (!o) return 0;
  switch (o->kind) {
    case ObjectKind::Bitmap: {
      auto b = std::static_pointer_cast<BitmapObject>(o);
      const Surface& s = b->surface;
      BITMAP bm{0, s.width, s.height, s.stride, 1, static_cast<WORD>(s.bpp), b->dibSection ? s.bits : nullptr};
      if (!buffer) return b->dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
      if (b->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = s.width;
        ds.dsBmih.biHeight = s.bottomUp ? s.height : -s.height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = static_cast<WORD>(s.bpp);
        ds.dsBmih.biCompression = s.compression;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(s.ByteSize());
        ds.dsBmih.biClrUsed = static_cast<DWORD>(s.colors.size());
        ds.dsBitfields[0] = s.red.mask;
        ds.dsBitfields[1] = s.green.mask;
        ds.dsBitfields[2] = s.blue.mask;
        *static_cast<DIBSECTION*>(buffer) = ds;
        return sizeof(DIBSECTION);
      }
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      *static_cast<BITMAP*>(buffer) = bm;
      return sizeof(BITMAP);
    }
    case ObjectKind::Brush: {
      if (!buffer) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      auto b = std::static_pointer_cast<BrushObject>(o);
      *static_cast<LOGBRUSH*>(buffer) = LOGBRUSH{static_cast<UINT>(b->hollow ? BS_NULL : BS_SOLID), b->systemColor >= 0 ? GetSysColor(b->systemColor) : b->color, 0};
      return sizeof(LOGBRUSH);
    }
    case ObjectKind::Pen: {
      if (!buffer) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      auto p = std::static_pointer_cast<PenObject>(o);
      *static_cast<LOGPEN*>(buffer) = LOGPEN{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
      return sizeof(LOGPEN);
    }
    case ObjectKind::Font: {
      if (!buffer) return sizeof(LOGFONTW);
      if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
      *static_cast<LOGFONTW*>(buffer) = std::static_pointer_cast<FontObject>(o)->logFont;
      return sizeof(LOGFONTW);
    }
    case ObjectKind::Dc: return 0;
  }
  return 0;
}
