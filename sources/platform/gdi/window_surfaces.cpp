// Surfaces of top-level windows and of the screen. Each top-level window draws into its own
// 16-bit surface the size of the window, shared with the screen program through a mapped file
// (see screen_link.h); child windows draw into their part of it. GetDC from any thread of the
// owning process draws straight into it.
#include "gdi_objects.h"

#include <win/device.h>
#include <win/surface_file.h>
#include <win/system_info.h>
#include <win/window.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <unordered_map>

namespace qor::gdi {
namespace {

// A window's surface: its pixels live in the shared file.
struct SharedSurfaceBitmap : BitmapObject {
  std::unique_ptr<qor::surface_file::SurfaceWriter> writer;
  void Drawn(const RECT& rect) override { writer->Damage(rect); }
};

struct Surfaces {
  std::mutex lock;
  unsigned generation = 0;
  std::unordered_map<ULONG_PTR, HBITMAP> byWindow;
  HBITMAP screen = nullptr;
  SIZE screenSize{0, 0};
};

Surfaces& All() {
  static Surfaces* surfaces = new Surfaces;
  return *surfaces;
}

HBITMAP MakeSurface(int width, int height) {
  auto b = std::make_shared<BitmapObject>();
  b->stock = true;  // owned here; DeleteObject by a caller leaves it
  DescribeRgb565(width > 0 ? width : 1, height > 0 ? height : 1, &b->surface);
  if (!b->surface.storage.AllocateFilled(b->surface.ByteSize(), 0xFF)) throw std::bad_alloc();  // white until drawn on
  b->surface.bits = b->surface.storage.data();
  return static_cast<HBITMAP>(InsertObject(b));
}

HBITMAP MakeSharedSurface(HWND top, int width, int height) {
  auto writer = qor::surface_file::SurfaceWriter::Create(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(top)),
                                                        width, height);
  if (!writer) return MakeSurface(width, height);  // drawn, though no other process sees it
  auto b = std::make_shared<SharedSurfaceBitmap>();
  b->stock = true;
  DescribeRgb565(writer->Width(), writer->Height(), &b->surface);
  b->surface.bottomUp = false;  // the file's rows run top-down
  b->surface.stride = writer->Stride();
  b->surface.bits = writer->Pixels();
  b->writer = std::move(writer);
  return static_cast<HBITMAP>(InsertObject(b));
}

void Drop(HBITMAP bitmap) {
  auto b = LookupBitmap(bitmap);
  if (b) b->stock = false;
  if (auto shared = std::dynamic_pointer_cast<SharedSurfaceBitmap>(b)) shared->writer->MarkReplaced();
  RemoveObject(bitmap);
}

bool IsChildWindow(HWND hwnd) { return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_CHILD) != 0; }

}  // namespace

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && IsChildWindow(hwnd)) {
    HWND parent = GetParent(hwnd);
    if (!parent) break;
    hwnd = parent;
  }
  return hwnd;
}

bool WindowPlacementInSurface(HWND hwnd, POINT* origin, SIZE* size) {
  RECT client{0, 0, 0, 0}, top{0, 0, 0, 0};
  if (!GetClientRect(hwnd, &client) || !GetWindowRect(TopLevelOf(hwnd), &top)) return false;
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  *origin = POINT{p.x - top.left, p.y - top.top};
  *size = SIZE{client.right, client.bottom};
  return true;
}

std::shared_ptr<BitmapObject> SurfaceOfTopLevel(HWND top, HBITMAP* handle) {
  RECT r{0, 0, 0, 0};
  if (!top || !GetWindowRect(top, &r)) return nullptr;
  LONG width = std::max<LONG>(r.right - r.left, 1), height = std::max<LONG>(r.bottom - r.top, 1);
  // Only the owner draws a window's pixels.
  if (!qor::window_state::IsLocal(top)) return nullptr;
  Surfaces& all = All();
  std::lock_guard<std::mutex> guard(all.lock);
  if (all.generation != qor::device::RootGeneration()) {
    for (auto& [hwnd, bitmap] : all.byWindow) Drop(bitmap);
    all.byWindow.clear();
    all.generation = qor::device::RootGeneration();
  }
  HBITMAP& slot = all.byWindow[reinterpret_cast<ULONG_PTR>(top)];
  auto bitmap = LookupBitmap(slot);
  if (!bitmap || bitmap->surface.width != width || bitmap->surface.height != height) {
    // Forget the surfaces of windows that are gone before making a new one.
    for (auto it = all.byWindow.begin(); it != all.byWindow.end();) {
      if (it->first != reinterpret_cast<ULONG_PTR>(top) && !IsWindow(reinterpret_cast<HWND>(it->first))) {
        Drop(it->second);
        it = all.byWindow.erase(it);
      } else {
        ++it;
      }
    }
    HBITMAP& fresh = all.byWindow[reinterpret_cast<ULONG_PTR>(top)];
    HBITMAP made = MakeSharedSurface(top, width, height);
    if (fresh) Drop(fresh);  // after the new file took its name: readers reopen and find it
    fresh = made;
    bitmap = LookupBitmap(fresh);
    *handle = fresh;
    return bitmap;
  }
  *handle = slot;
  return bitmap;
}

HBITMAP WindowSurface(HWND hwnd) {
  HBITMAP handle = nullptr;
  if (!IsWindow(hwnd)) return nullptr;
  SurfaceOfTopLevel(TopLevelOf(hwnd), &handle);
  return handle;
}

HBITMAP ScreenSurface() {
  const ScreenNumbers s = CurrentScreen();
  Surfaces& all = All();
  std::lock_guard<std::mutex> guard(all.lock);
  if (!all.screen || all.screenSize.cx != s.screenWidth || all.screenSize.cy != s.screenHeight) {
    if (all.screen) Drop(all.screen);
    all.screen = MakeSurface(s.screenWidth, s.screenHeight);
    all.screenSize = SIZE{s.screenWidth, s.screenHeight};
  }
  return all.screen;
}

}  // namespace qor::gdi
