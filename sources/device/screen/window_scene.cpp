/*
 * Reconciles the current visible top-level window list with the previous one, matching windows by
 * hwnd and carrying each window's open SurfaceView across. Surfaces that were replaced or never
 * opened are reopened. Update adds to the damage list every rectangle that needs composing again.
 * Layers, Surface and EveryWindowDrawn all read the entries built by the last Update.
 */
#include "window_scene.h"

#include <algorithm>

namespace qor::screen {
namespace {

using screen_link::ScreenLayer;
using screen_link::SurfaceView;

// Gives an empty source without a surface or rows; otherwise row 0's address with the surface's
// stride.
PixelSource PixelsOf(const SurfaceView* view) {
  if (!view || view->Height() <= 0) return {};
  return PixelSource{reinterpret_cast<const uint8_t*>(view->Row(0)), view->Stride(), view->Width(), view->Height()};
}

// The handles present in both lists, in the order of `list`.
std::vector<uint32_t> CommonOrder(const std::vector<ScreenLayer>& list, const std::vector<ScreenLayer>& other) {
  // Example: old A, B, C and new C, A, D give oldOrder A, C and newOrder C, A.
  std::vector<uint32_t> order;
  for (const ScreenLayer& w : list)
    if (std::any_of(other.begin(), other.end(), [&](const ScreenLayer& o) { return o.hwnd == w.hwnd; }))
      order.push_back(w.hwnd);
  return order;
}

}  // namespace

void WindowScene::Update(DamageList* damage) {
  std::vector<ScreenLayer> windows = screen_link::VisibleTopLevelWindows();
  // A window whose place among the windows that stay changed is uncovered or covered where it
  // overlaps others; a window that appeared or went only changes its own rectangle.
  const std::vector<uint32_t> oldOrder = CommonOrder(windows_, windows);
  const std::vector<uint32_t> newOrder = CommonOrder(windows, windows_);
  // Compares a window's position among the windows in both lists. In the example above, A is at 0
  // before and 1 after, so it counts as restacked.
  auto restacked = [&](uint32_t hwnd) {
    const auto a = std::find(oldOrder.begin(), oldOrder.end(), hwnd) - oldOrder.begin();
    const auto b = std::find(newOrder.begin(), newOrder.end(), hwnd) - newOrder.begin();
    return a != b;
  };

  std::vector<Entry> entries;
  entries.reserve(windows.size());
  for (const ScreenLayer& w : windows) {
    Entry entry{w, nullptr};
    auto old = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.window.hwnd == w.hwnd; });
    if (old != entries_.end()) {
      // Both rectangles are damaged: the old one is uncovered and the new one covered.
      if (!SameRect(old->window.rect, w.rect) || restacked(w.hwnd)) {
        damage->Add(old->window.rect);
        damage->Add(w.rect);
      }
      // The surface moves out of the old entry; the closing loop reads only the old entries'
      // rectangles.
      entry.surface = std::move(old->surface);
    } else {
      damage->Add(w.rect);
    }
    // A replaced surface is dropped and the whole window damaged, since every one of its pixels
    // may differ.
    if (entry.surface && entry.surface->Replaced()) {
      entry.surface.reset();
      damage->Add(w.rect);
    }
    if (!entry.surface) entry.surface = SurfaceView::Open(w.hwnd);
    if (entry.surface) {
      const RECT drawn = entry.surface->TakeDamage();
      // TakeDamage is window-relative; it is shifted to screen coordinates and clipped to the
      // window.
      if (!IsEmptyRect(drawn)) damage->Add(Intersection(Offset(drawn, w.rect.left, w.rect.top), w.rect));
    }
    entries.push_back(std::move(entry));
  }
  // Windows that went leave their old rectangle to be composed again.
  for (const Entry& e : entries_)
    if (std::none_of(windows.begin(), windows.end(), [&](const ScreenLayer& w) { return w.hwnd == e.window.hwnd; }))
      damage->Add(e.window.rect);
  entries_ = std::move(entries);
  windows_ = std::move(windows);
}

std::vector<Layer> WindowScene::Layers() const {
  std::vector<Layer> layers;
  layers.reserve(entries_.size());
  for (const Entry& e : entries_) layers.push_back(Layer{e.window.rect, PixelsOf(e.surface.get()), kWhite565});
  return layers;
}

const screen_link::SurfaceView* WindowScene::Surface(uint32_t hwnd) const {
  for (const Entry& e : entries_)
    if (e.window.hwnd == hwnd) return e.surface.get();
  return nullptr;
}

// A window counts as drawn when its surface is open, its rectangle is empty, or SurfaceView::Named
// reports it.
bool WindowScene::EveryWindowDrawn() const {
  return std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) {
    // A surface that can't be read (damaged, or its owner ended) is all there is to wait for.
    return e.surface || e.window.rect.right <= e.window.rect.left || e.window.rect.bottom <= e.window.rect.top ||
           SurfaceView::Named(e.window.hwnd);
  });
}

}  // namespace qor::screen
