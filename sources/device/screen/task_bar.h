// The task bar strip across the top of the screen: the start icon, the title of the window in
// front and the clock. The screen program draws it over the windows unless the window in front
// hid it with SHFullScreen.
#pragma once

#include "done_button.h"
#include "pixels.h"

#include <win/gdi.h>

#include <string>
#include <vector>

namespace qor::screen {

struct TaskBarContent {
  std::u16string title;
  std::u16string clock;
  bool startIcon = true;
  DoneKind done = DoneKind::None;
  bool operator==(const TaskBarContent&) const = default;
};

// How the task bar sets a title in the room left of the clock: in its own font (8 points, bold)
// where one line holds it, else a step smaller (7 points), else on two lines of the smaller
// step, broken between words; only a title that two lines do not hold is cut, with an ellipsis.
struct TitleSetting {
  bool smaller = false;
  std::vector<std::u16string> lines;  // as drawn, before any ellipsis
  bool operator==(const TitleSetting&) const = default;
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
  // The title as the strip shows it, the room it had and the font it is drawn in.
  const TitleSetting& Title() const { return title_; }
  RECT TitleRoom() const { return titleRoom_; }
  HFONT TitleFont() const { return title_.smaller ? smallFont_ : font_; }

 private:
  void Draw(const TaskBarContent& content);
  TitleSetting SetTitle(const std::u16string& title, int room);
  int TextWidth(HFONT font, const std::u16string& text);

  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HFONT font_ = nullptr;
  HFONT smallFont_ = nullptr;
  int smallLineHeight_ = 0;
  void* bits_ = nullptr;
  bool drawn_ = false;
  TaskBarContent shown_;
  TitleSetting title_;
  RECT titleRoom_{};
};

}  // namespace qor::screen
