/*
 * Keeps one composed screen frame under a mutex. RefreshLocked gathers damage from the window
 * scene, the task bar, the busy cursor and the input panel keyboard, and clips it to the screen.
 * It then composes only the damaged rectangles into the frame and adds them to presentDamage_ for
 * the display to take. Refresh, WithFrame, ScreenPng and WindowPng each refresh first, so what
 * they read is current. TakePresentDamage hands over and clears the damage gathered since it was
 * last called.
 */
#include "screen_composer.h"

#include "png_encoding.h"
#include "rgb565_dib.h"

#include <win/full_screen.h>
#include <win/kernel.h>
#include <win/screen_link.h>
#include <win/shell.h>
#include <win/system_info.h>

#include <algorithm>

namespace qor::screen {

// Size and vertical dpi come from the device settings; the task bar height comes from screen_link.
ScreenGeometry DeviceGeometry() {
  const auto settings = qor::device_settings::Current();
  ScreenGeometry g;
  g.width = settings.screenWidth;
  g.height = settings.screenHeight;
  g.dpi = settings.dpiY;
  g.taskBarHeight = screen_link::TaskBarHeight();
  return g;
}

ScreenComposer::ScreenComposer(const ScreenGeometry& geometry)
    : geometry_(geometry), taskBar_(geometry.width, geometry.taskBarHeight, geometry.dpi), busy_(geometry.dpi) {
  void* bits = nullptr;
  bitmap_ = CreateRgb565Dib(geometry.width, geometry.height, &bits);
  if (!bitmap_ || !bits) {
    // With no DIB, the frame's pixels live in a vector sized with the same stride (stride / 2
    // pixels a row) and filled with the background colour.
    fallback_.assign(static_cast<size_t>(Rgb565Stride(geometry.width) / 2) * geometry.height, kBackground);
    bits = fallback_.data();
  }
  frame_ = Frame{static_cast<uint8_t*>(bits), Rgb565Stride(geometry.width), geometry.width, geometry.height};
}

ScreenComposer::~ScreenComposer() {
  if (bitmap_) DeleteObject(bitmap_);
}

TaskBarContent ScreenComposer::TaskBarNow() const {
  TaskBarContent content;
  const uint32_t front = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(screen_link::ForegroundWindow()));
  // Only the scene window whose handle matches the foreground one sets title, start icon and done
  // kind; with no match the content keeps its defaults.
  for (const auto& w : scene_.Windows()) {
    if (w.hwnd != front) continue;
    content.title = w.title;
    content.startIcon = (w.fullScreenFlags & SHFS_HIDESTARTICON) == 0;
    content.done = DoneKindOf(w.fullScreenFlags);
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Formatted once a minute: the screen is composed far more often than the clock changes.
  const int minute = now.wHour * 60 + now.wMinute;
  if (minute != clockMinute_) {
    clockText_ = ClockText(now.wHour, now.wMinute);
    clockMinute_ = minute;
  }
  content.clock = clockText_;
  return content;
}

bool ScreenComposer::EveryWindowDrawn() {
  std::lock_guard<std::mutex> guard(lock_);
  return scene_.EveryWindowDrawn();
}

void ScreenComposer::RefreshLocked(DamageList* damage) {
  // The first refresh damages the whole frame, so every pixel is composed once.
  if (!composedOnce_) damage->Add(frame_.Bounds());
  composedOnce_ = true;
  scene_.Update(damage);

  // The task bar follows the window in front: hidden when that window hid it.
  const uint32_t front = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(screen_link::ForegroundWindow()));
  bool hidden = false;
  for (const auto& w : scene_.Windows())
    if (w.hwnd == front && (w.fullScreenFlags & SHFS_HIDETASKBAR)) hidden = true;
  const RECT strip{0, 0, geometry_.width, taskBar_.Height()};
  if (hidden) {
    if (taskBarShown_) damage->Add(strip);
    taskBarShown_.reset();
  } else {
    const TaskBarContent content = TaskBarNow();
    // The strip is damaged when the bar's content changed or when it was hidden before, so a bar
    // that reappears is redrawn.
    if (taskBar_.Show(content) || !taskBarShown_) damage->Add(strip);
    taskBarShown_ = content;
  }

  const bool busy = screen_link::BusyCursorShown();
  // The cursor's area is damaged on each change of visibility, both appearing and disappearing.
  if (busy != busyShown_) damage->Add(busy_.Bounds(geometry_.width, geometry_.height));
  busyShown_ = busy;

  // The input panel goes down with the window that raised it: a program that ended (or was
  // killed) with the panel up leaves no keyboard over the screens of the others.
  if (screen_link::InputPanelUp()) {
    const HWND owner = screen_link::InputPanelOwner();
    // Only an owner handle that no longer names a window lowers the panel; a null owner leaves it
    // up.
    if (owner && !IsWindow(owner)) SHSipPreference(nullptr, SIP_DOWN);
  }
  // The input panel's keyboard, where the panel is while it is up.
  const std::optional<RECT> panel = InputPanelRect(geometry_.width, geometry_.height);
  const auto same = [](const std::optional<RECT>& a, const std::optional<RECT>& b) {
    return a.has_value() == b.has_value() && (!a || SameRect(*a, *b));
  };
  // When the panel appears, moves or goes away, both old and new rectangles are damaged, so the
  // vacated area is recomposed from what lies beneath.
  if (!same(panel, panelShown_)) {
    if (panelShown_) damage->Add(*panelShown_);
    if (panel) damage->Add(*panel);
    panelShown_ = panel;
  }
  // Draw returns true only when it repainted, so an unchanged keyboard adds no damage.
  if (panel && ScreenKeyboard().Draw(panel->right - panel->left, panel->bottom - panel->top)) damage->Add(*panel);

  // Clipping happens before the empty check, so damage lying wholly off the screen composes
  // nothing.
  damage->Clip(frame_.Bounds());
  if (damage->Empty()) return;
  std::vector<Layer> layers = scene_.Layers();
  if (panelShown_) {
    // Over the ordinary windows, under the topmost ones (an opened drop-down list may reach into it).
    const auto& windows = scene_.Windows();
    // The insert position is the index of the first topmost window in Windows(), used as the same
    // index into Layers(); with no topmost window the panel goes after every window.
    const auto firstTopmost = std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.topmost; });
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    layers.insert(layers.begin() + (firstTopmost - windows.begin()),
                  Layer{*panelShown_, ScreenKeyboard().Pixels(), Rgb565(GetRValue(face), GetGValue(face), GetBValue(face))});
  }
  // The task bar is pushed last, so it composes over every window and the panel.
  if (taskBarShown_) layers.push_back(Layer{strip, taskBar_.Pixels(), kBackground});
  Compose(frame_, layers, damage->Rects(), kBackground);
  // The busy cursor is overlaid after composing, only inside the damaged rectangles, and its
  // transparent key colour is left unpainted.
  if (busyShown_)
    for (const RECT& r : damage->Rects())
      OverlayKeyed(frame_, busy_.Pixels(), busy_.Origin(geometry_.width, geometry_.height), BusyCursor::kTransparent, r);
  // presentDamage_ keeps growing until the display takes it, so a refresh made for the control
  // socket is still presented.
  presentDamage_.Add(*damage);
}

bool ScreenComposer::Refresh() {
  std::lock_guard<std::mutex> guard(lock_);
  DamageList damage;
  RefreshLocked(&damage);
  return !damage.Empty();
}

DamageList ScreenComposer::TakePresentDamage() {
  std::lock_guard<std::mutex> guard(lock_);
  DamageList taken = presentDamage_;
  // Copying and clearing under one lock means no damage added in between is lost.
  presentDamage_.Clear();
  return taken;
}

void ScreenComposer::WithFrame(const std::function<void(const Frame&)>& use) {
  std::lock_guard<std::mutex> guard(lock_);
  DamageList damage;
  RefreshLocked(&damage);
  // use runs with the lock held, and std::mutex is not recursive, so use must not call back into
  // the composer.
  use(frame_);
}

std::vector<uint8_t> ScreenComposer::ScreenPng() {
  std::vector<uint8_t> png;
  WithFrame([&](const Frame& f) {
    png = EncodePng(PixelSource{f.pixels, f.stride, f.width, f.height});
  });
  return png;
}

std::vector<uint8_t> ScreenComposer::WindowPng(uint32_t hwnd) {
  std::lock_guard<std::mutex> guard(lock_);
  DamageList damage;
  RefreshLocked(&damage);
  const screen_link::SurfaceView* view = scene_.Surface(hwnd);
  // A missing window, or a surface with no rows, gives an empty vector.
  if (!view || view->Height() <= 0) return {};
  return EncodePng(PixelSource{reinterpret_cast<const uint8_t*>(view->Row(0)), view->Stride(), view->Width(),
                               view->Height()});
}

}  // namespace qor::screen
