// The task bar strip across the top of the screen: the start icon, the title of the window in
// front and the clock. The screen program draws it over the windows unless the window in front
// hid it with SHFullScreen.
#pragma once

#include "done_button.h"
#include "pixels.h"

#include <win/gdi.h>

#include <string>

namespace qor::screen {

struct TaskBarContent {
  std::u16string title;
  std::u16string clock;
  bool startIcon = true;
  DoneKind done = DoneKind::None;
  bool operator==(const TaskBarContent&) const = default;
};

// The time of day as the task bar shows it: the device locale's time without seconds ("8:03 PM"
// in English (United States), "20:03" in German).
std::u16string ClockText(WORD hour, WORD minute);

class TaskBar {
 public:
  TaskBar(int width, int height, int dpiY);
  ~TaskBar();
  TaskBar(const TaskBar&) = delete;
  TaskBar& operator=(const TaskBar&) = delete;

  // Draws the content unless it is what the strip already shows; true when it drew.
  bool Show(const TaskBarContent& content);
  PixelSource Pixels() const;
  int Height() const { return height_; }

 private:
  void Draw(const TaskBarContent& content);

  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HFONT font_ = nullptr;
  void* bits_ = nullptr;
  bool drawn_ = false;
  TaskBarContent shown_;
};

}  // namespace qor::screen
