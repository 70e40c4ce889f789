// The device screen as the screen program keeps it: the windows composed by stacking order,
// the task bar strip over them and the busy cursor over everything, brought up to date from
// the damage alone. Safe to use from several threads (the display, the control socket).
#pragma once

#include "busy_cursor.h"
#include "input_panel_keyboard.h"
#include "pixels.h"
#include "rect_math.h"
#include "task_bar.h"
#include "window_scene.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace qor::screen {

struct ScreenGeometry {
  int width = 480;
  int height = 640;
  int dpi = 192;
  int taskBarHeight = 52;
};

// The geometry of the current device (its settings in the registry).
ScreenGeometry DeviceGeometry();

class ScreenComposer {
 public:
  explicit ScreenComposer(const ScreenGeometry& geometry);
  ~ScreenComposer();
  ScreenComposer(const ScreenComposer&) = delete;
  ScreenComposer& operator=(const ScreenComposer&) = delete;

  // Composes whatever changed since the last call; false when nothing did.
  bool Refresh();
  // After a Refresh: whether every visible window has drawn at least once.
  bool EveryWindowDrawn();
  // Everything composed since the display last took it.
  DamageList TakePresentDamage();
  // Runs `use` with the up-to-date frame, which no one changes meanwhile.
  void WithFrame(const std::function<void(const Frame&)>& use);
  // PNG of the composed screen, or of one visible top-level window's surface (empty when
  // there is no such window or surface).
  std::vector<uint8_t> ScreenPng();
  std::vector<uint8_t> WindowPng(uint32_t hwnd);
  const ScreenGeometry& Geometry() const { return geometry_; }

  // The colour of the screen where no window is.
  static constexpr uint16_t kBackground = 0x0000;

 private:
  void RefreshLocked(DamageList* damage);
  TaskBarContent TaskBarNow() const;

  const ScreenGeometry geometry_;
  std::mutex lock_;
  HBITMAP bitmap_ = nullptr;
  Frame frame_;
  std::vector<uint16_t> fallback_;  // the frame's pixels when no DIB could be made
  WindowScene scene_;
  TaskBar taskBar_;
  BusyCursor busy_;
  std::optional<TaskBarContent> taskBarShown_;  // none while hidden
  bool busyShown_ = false;
  std::optional<RECT> panelShown_;  // none while the panel is down
  bool composedOnce_ = false;
  mutable int clockMinute_ = -1;  // hour * 60 + minute of the clock text
  mutable std::u16string clockText_;
  DamageList presentDamage_;
};

}  // namespace qor::screen
