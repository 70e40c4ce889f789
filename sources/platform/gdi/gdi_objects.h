// The process's GDI objects (bitmaps, brushes, pens, fonts, device contexts) behind their
// handles. Handles are never reused while the process runs; stock objects have fixed handles
// and outlive DeleteObject.
#pragma once

#include "surface.h"

#include <win/gdi.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qor::gdi {

class FontFace;

enum class ObjectKind { Bitmap, Brush, Pen, Font, Dc };

struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjectKind kind;
  bool stock = false;
  // Set when the handle leaves the table: lookups a thread kept see it (see LookupObject).
  std::atomic<bool> removed{false};
};

// A number no other bitmap of the process has had or will have.
uint64_t NewBitmapSerial();

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
  const uint64_t serial = NewBitmapSerial();
  // Counts the drawing calls made on the bitmap (each resolving a DC to it counts one), so that
  // a thread can tell that nothing else has drawn on it since its own last call.
  std::atomic<uint64_t> drawings{0};
  // Drawing on one bitmap from two threads at once is the caller's business, as on Windows. A
  // window surface replaced on resize stays alive while a drawing call still holds it.
  Surface surface;
  bool dibSection = false;
  HDC selectedInto = nullptr;
  // Something was drawn in `rect` (surface coordinates). Surfaces that other processes show
  // pass it on.
  virtual void Drawn(const RECT& rect) { (void)rect; }
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(ObjectKind::Brush) {}
  COLORREF color = 0;
  bool hollow = false;
  int systemColor = -1;  // a system colour brush paints in that colour's current value
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(ObjectKind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

class FontFace;

struct FontObject : GdiObject {
  FontObject() : GdiObject(ObjectKind::Font) {}
  LOGFONTW logFont{};
  // The face last realised and the dpi it was made for, so drawing need not look it up again.
  std::mutex faceLock;
  std::shared_ptr<FontFace> face;
  int faceDpi = 0;
};

enum class DcKind { Memory, Window, Screen };

struct DcState {
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  POINT position{0, 0};  // where LineTo starts
};

// Where a window DC lies in its surface, worked out once and kept while nothing it depends on
// has changed: the process's window geometry, the device root and the screen settings.
struct PlacementStamp {
  uint64_t windows = 0;
  unsigned root = 0;
  unsigned settings = 0;
  bool operator==(const PlacementStamp&) const = default;
};
PlacementStamp CurrentPlacementStamp();
struct KeptPlacement {
  bool valid = false;
  PlacementStamp stamp;
  std::shared_ptr<BitmapObject> bitmap;
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};  // the window's part of the surface, before the DC's own clip
};

// What a paint's DC drew, handed on to its surface once, when the paint ends, rather than after
// every call: each note takes the surface's lock and wakes the screen, and a paint makes dozens
// of calls that all note the same clip. Like the rest of a DC, used by one thread at a time.
struct HeldDamage {
  std::shared_ptr<BitmapObject> bitmap;
  RECT rect{0, 0, 0, 0};
  // Adds what was drawn on `drawn`; what was held for another surface (the window was resized
  // during the paint) is handed on first.
  void Add(const std::shared_ptr<BitmapObject>& drawn, const RECT& r);
  void HandOn();
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(ObjectKind::Dc) {}
  DcKind dcKind = DcKind::Memory;
  HWND hwnd = nullptr;
  DcState state;
  std::vector<DcState> saved;
  // Window DCs: where the window's client area lies in the surface, and the part of the
  // surface it may draw on.
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};
  bool hasClip = false;
  bool wholeWindow = false;  // GetWindowDC: the scroll bars too, not only the client area
  // Like the rest of a DC, used by one thread at a time (the caller's business, as on Windows).
  mutable KeptPlacement placement;
  // Set from BeginPaint to EndPaint: drawing notes its damage here (see HeldDamage).
  bool holdsDamage = false;
  mutable HeldDamage heldDamage;
};

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle);
bool RemoveObject(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle, ObjectKind kind) {
  auto object = LookupObject(handle);
  if (!object || object->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(std::move(object));
}
inline std::shared_ptr<DcObject> LookupDc(HDC hdc) { return LookupAs<DcObject>(hdc, ObjectKind::Dc); }
inline std::shared_ptr<BitmapObject> LookupBitmap(HGDIOBJ h) { return LookupAs<BitmapObject>(h, ObjectKind::Bitmap); }
inline std::shared_ptr<BrushObject> LookupBrush(HGDIOBJ h) { return LookupAs<BrushObject>(h, ObjectKind::Brush); }
inline std::shared_ptr<PenObject> LookupPen(HGDIOBJ h) { return LookupAs<PenObject>(h, ObjectKind::Pen); }
inline std::shared_ptr<FontObject> LookupFont(HGDIOBJ h) { return LookupAs<FontObject>(h, ObjectKind::Font); }

// The brush of a FillRect argument: a real brush, or (COLOR_xxx + 1) for a system colour.
// False for a hollow or unknown brush.
bool BrushColor(HBRUSH brush, COLORREF* color);

// What a DC draws on: its surface, where its coordinates start and what it may touch.
// A drawing call holds one while it draws; when it is done, the surface hears that its clip may
// have changed.
struct Target {
  Target() = default;
  Target(const Target&) = default;
  Target& operator=(const Target&) = default;
  ~Target() {
    if (!bitmap) return;
    if (held) held->Add(bitmap, clip);
    else bitmap->Drawn(clip);
  }
  std::shared_ptr<BitmapObject> bitmap;
  HeldDamage* held = nullptr;  // a paint's DC: the damage waits for EndPaint
  uint64_t drawing = 0;        // this call's number among the bitmap's drawings
  POINT origin{0, 0};
  RECT clip{0, 0, 0, 0};  // in surface coordinates, within the surface
};
bool ResolveTarget(const DcObject& dc, Target* target);

// Clips a rectangle given in DC coordinates; returns it in surface coordinates.
bool ClipToTarget(const Target& target, RECT r, RECT* out);

// The surface behind a top-level window, made or resized to the window's size.
std::shared_ptr<BitmapObject> SurfaceOfTopLevel(HWND topLevel, HBITMAP* handle);
HWND TopLevelOf(HWND hwnd);
// Where a window's client area starts in its top-level window's surface, and its size.
bool WindowPlacementInSurface(HWND hwnd, POINT* origin, SIZE* size);

std::shared_ptr<FontFace> RealizeFont(HFONT font);

// Counts the screen settings this process wrote (see device_settings::Write).
unsigned SettingsWrites();

// The screen's part of the device settings, without copying the rest: drawing asks for it often.
struct ScreenNumbers {
  int screenWidth = 0;
  int screenHeight = 0;
  int dpiX = 0;
  int dpiY = 0;
};
ScreenNumbers CurrentScreen();

}  // namespace qor::gdi
