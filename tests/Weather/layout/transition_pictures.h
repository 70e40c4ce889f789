// The two pictures the transition tests animate between, and a window to animate them on.
#pragma once

#include "bitmap_buffer.h"
#include "temp_device.h"

#include <windows.h>

namespace layout_test {

// Our own drawings, distinct in every corner so that mirror images and shifts show: the old
// screen (blue and white tiles, a red block in the top-left corner, a yellow bar down the left
// side) and the new one (a green to yellow ramp with dark diagonal stripes and a white disc).
CBitmapBufferPtr MakeFromPicture(int width, int height);
CBitmapBufferPtr MakeToPicture(int width, int height);

// A top-level window of the given size at the screen's corner, destroyed with the object.
class TestWindow {
 public:
  TestWindow(int width, int height);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  HWND Get() const { return m_hwnd; }
  // A copy of the window's pixels as they are now.
  CBitmapBuffer& Surface();

 private:
  HWND m_hwnd = nullptr;
  CBitmapBuffer m_surface;
};

// Pixels that differ between the two buffers over the rectangle (both read at the same place).
int CountDifferences(const CBitmapBuffer& a, const CBitmapBuffer& b, int x, int y, int w, int h);

}  // namespace layout_test
