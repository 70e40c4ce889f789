// Invalidating, validating and painting windows; DefWindowProc's erasing with the class brush.
#include "gdi_objects.h"

#include <win/painting.h>
#include <win/window.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace qor::gdi {
namespace {

// The windows whose scroll bars are drawn as they stand. Drawing them on every paint costs
// as much as a list's rows, so they are drawn again only when they may have changed: when a
// window of the process moved, was resized, restyled, shown or hidden (all of which move the
// placement stamp, which then forgets every window here), or when the parent is about to
// paint over them.
struct NonClientDrawn {
  std::mutex lock;
  PlacementStamp stamp;
  std::unordered_set<HWND> windows;
};

NonClientDrawn& DrawnBars() {
  static NonClientDrawn* drawn = new NonClientDrawn;
  return *drawn;
}

void ForgetBarsOf(HWND hwnd) {
  NonClientDrawn& d = DrawnBars();
  std::lock_guard<std::mutex> guard(d.lock);
  d.windows.erase(hwnd);
}

// True once per window until its bars may have changed again.
bool BarsNeedDrawing(HWND hwnd) {
  const PlacementStamp now = CurrentPlacementStamp();
  NonClientDrawn& d = DrawnBars();
  std::lock_guard<std::mutex> guard(d.lock);
  if (!(d.stamp == now)) {
    d.windows.clear();
    d.stamp = now;
  }
  return d.windows.insert(hwnd).second;
}

void InvalidateLocal(HWND hwnd, const RECT& area, bool erase, int depth) {
  qor::window_state::AddUpdate(hwnd, area, erase);
  if (depth > 32) return;
  for (const auto& child : qor::window_state::VisibleLocalChildren(hwnd)) {
    RECT overlap;
    if (!IntersectRect(&overlap, &area, &child.rect)) continue;
    ForgetBarsOf(child.hwnd);  // the parent paints over them
    OffsetRect(&overlap, -child.rect.left, -child.rect.top);
    RECT client{0, 0, 0, 0};
    GetClientRect(child.hwnd, &client);
    if (IntersectRect(&overlap, &overlap, &client)) InvalidateLocal(child.hwnd, overlap, erase, depth + 1);
  }
}

// Packs a rectangle of 16-bit coordinates for the owner of another process's window.
WPARAM PackRect(const RECT* r) {
  if (!r) return ~WPARAM{0};
  auto part = [](LONG v, int shift) { return static_cast<WPARAM>(static_cast<uint16_t>(std::clamp<LONG>(v, -32768, 32767))) << shift; };
  return part(r->left, 0) | part(r->top, 16) | part(r->right, 32) | part(r->bottom, 48);
}

LRESULT OnInvalidateRequest(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  if (wParam == ~WPARAM{0}) return InvalidateRect(hwnd, nullptr, lParam != 0);
  auto part = [&](int shift) { return static_cast<LONG>(static_cast<int16_t>((wParam >> shift) & 0xFFFF)); };
  RECT r{part(0), part(16), part(32), part(48)};
  return InvalidateRect(hwnd, &r, lParam != 0);
}

LRESULT DefaultErase(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
  HBRUSH brush = qor::window_state::ClassBackground(hwnd);
  if (!brush) return 0;
  RECT client{0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
  return 1;
}

LRESULT DefaultPaint(HWND hwnd, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  return 0;
}

std::atomic<qor::window_rects::NonClientPainter> g_nonClientPainter{nullptr};

struct Register {
  Register() {
    qor::window_state::SetInternalHandler(qor::window_state::kInvalidateRequest, &OnInvalidateRequest);
    qor::window_state::SetDefaultHook(WM_ERASEBKGND, &DefaultErase);
    qor::window_state::SetDefaultHook(WM_PAINT, &DefaultPaint);
  }
} registerHandlers;

}  // namespace
}  // namespace qor::gdi

void qor::window_rects::SetNonClientPainter(NonClientPainter painter) { qor::gdi::g_nonClientPainter.store(painter); }

using namespace qor::gdi;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd || !IsWindow(hwnd)) return FALSE;
  if (!qor::window_state::IsLocal(hwnd)) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, qor::window_state::kInvalidateRequest, PackRect(rect), erase ? 1 : 0, SMTO_ABORTIFHUNG,
                        2000, &result);
    return result ? TRUE : FALSE;
  }
  RECT client{0, 0, 0, 0};
  GetClientRect(hwnd, &client);
  RECT area = client;
  if (rect && !IntersectRect(&area, rect, &client)) return TRUE;
  InvalidateLocal(hwnd, area, erase != FALSE, 0);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  return qor::window_state::Validate(hwnd, rect) ? TRUE : FALSE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL /*erase*/) {
  RECT update{0, 0, 0, 0};
  bool any = qor::window_state::PeekUpdate(hwnd, &update, nullptr);
  if (rect) *rect = any ? update : RECT{0, 0, 0, 0};
  return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  if (!IsWindowVisible(hwnd)) return TRUE;
  if (qor::window_state::PeekUpdate(hwnd, nullptr, nullptr)) SendMessageW(hwnd, WM_PAINT, 0, 0);
  // Then the children that still wait, as their parent drew under them.
  for (const auto& child : qor::window_state::VisibleLocalChildren(hwnd)) UpdateWindow(child.hwnd);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  RECT update{0, 0, 0, 0};
  bool erase = false;
  qor::window_state::TakeUpdate(hwnd, &update, &erase);
  if (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL))
    if (auto painter = g_nonClientPainter.load(); painter && BarsNeedDrawing(hwnd)) painter(hwnd);
  HDC hdc = GetDC(hwnd);
  if (!hdc) return nullptr;
  // Drawing outside what needs painting would cover up what is already right.
  if (auto dc = LookupDc(hdc)) {
    dc->clip = update;
    dc->hasClip = true;
    // What the paint draws reaches the screen once, at EndPaint (see HeldDamage).
    dc->holdsDamage = true;
  }
  paint->hdc = hdc;
  paint->rcPaint = update;
  if (erase && !IsRectEmpty(&update)) paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}
