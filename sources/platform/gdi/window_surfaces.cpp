// Surfaces of top-level windows and of the screen. Each top-level window draws into its own
// 16-bit bitmap the size of the window; child windows draw into their part of it. A screen
// program can later compose these surfaces into the device screen.
#include "gdi_objects.h"

#include <win/device.h>
#include <win/system_info.h>
#include <win/window.h>
#include <win/window_rects.h>

#include <unordered_map>

namespace qor::gdi {
namespace {

struct Surfaces {
  std::mutex lock;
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
  b->surface.storage.assign(b->surface.ByteSize(), 0xFF);  // white until drawn on
  b->surface.bits = b->surface.storage.data();
  return static_cast<HBITMAP>(InsertObject(b));
}

void Drop(HBITMAP bitmap) {
  if (auto b = LookupBitmap(bitmap)) b->stock = false;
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
  RECT client{0, 0, 0, 0};
  if (!GetClientRect(hwnd, &client)) return false;
  POINT p{0, 0};
  HWND top = TopLevelOf(hwnd);
  MapWindowPoints(hwnd, top, &p, 1);
  *origin = p;
  *size = SIZE{client.right, client.bottom};
  return true;
}

std::shared_ptr<BitmapObject> SurfaceOfTopLevel(HWND top, HBITMAP* handle) {
  RECT r{0, 0, 0, 0};
  if (!top || !GetClientRect(top, &r)) return nullptr;
  Surfaces& all = All();
  std::lock_guard<std::mutex> guard(all.lock);
  HBITMAP& slot = all.byWindow[reinterpret_cast<ULONG_PTR>(top)];
  auto bitmap = LookupBitmap(slot);
  if (!bitmap || bitmap->surface.width != std::max<LONG>(r.right, 1) ||
      bitmap->surface.height != std::max<LONG>(r.bottom, 1)) {
    if (slot) Drop(slot);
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
    fresh = MakeSurface(r.right, r.bottom);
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
  auto s = qor::device_settings::Current();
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
