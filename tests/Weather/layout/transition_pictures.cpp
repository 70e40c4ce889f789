/*
 * Builds the two RGB565 test pictures pixel by pixel with PackPixel, and wraps a borderless popup
 * window whose pixels can be copied into a buffer. Surface creates its buffer at the client size
 * on the first call and reuses it afterwards, copying the window's current pixels into it on every
 * call. The destructor frees that buffer before the window goes. CountDifferences compares two
 * buffers pixel by pixel over one rectangle.
 */
#include "transition_pictures.h"

#include "picture_support.h"
#include "pixel565.h"

#include <win/gdi.h>

#include <stdexcept>

namespace layout_test {

using qor::layout::PackPixel;

CBitmapBufferPtr MakeFromPicture(int width, int height) {
  auto buffer = std::make_shared<CBitmapBuffer>();
  // A failed Create throws, so a caller never gets back an empty buffer.
  if (!buffer->Create(width, height, BB_FORMAT_RGB565)) throw std::runtime_error("no picture");
  for (int y = 0; y < height; ++y) {
    WORD* row = buffer->Row16(y);
    for (int x = 0; x < width; ++x) {
      // A checkerboard of 40-pixel tiles chosen by parity: (45, 10) gives 1 + 0, odd, so a light
      // tile.
      const bool tile = ((x / 40) + (y / 40)) % 2 == 0;
      WORD p = tile ? PackPixel(40, 80, 200) : PackPixel(235, 235, 245);
      if (x < width / 4 && y < height / 6) p = PackPixel(220, 30, 30);
      // This runs after the red block and overwrites it, so the yellow bar covers columns 8 to 23
      // over the full height.
      if (x >= 8 && x < 24) p = PackPixel(250, 210, 0);
      row[x] = p;
    }
  }
  return buffer;
}

CBitmapBufferPtr MakeToPicture(int width, int height) {
  auto buffer = std::make_shared<CBitmapBuffer>();
  if (!buffer->Create(width, height, BB_FORMAT_RGB565)) throw std::runtime_error("no picture");
  const int cx = width * 2 / 3, cy = height / 3, radius = width / 5;
  for (int y = 0; y < height; ++y) {
    WORD* row = buffer->Row16(y);
    for (int x = 0; x < width; ++x) {
      // The guard avoids a division by zero for a one-pixel-wide picture; with width 256, x = 128
      // gives 128 * 255 / 255 = 128.
      const int ramp = x * 255 / (width > 1 ? width - 1 : 1);
      WORD p = PackPixel(ramp, 200, 40);
      // Diagonal bands 24 pixels wide along x + y, every third one dark: x + y = 30 gives band 1,
      // not dark.
      if (((x + y) / 24) % 3 == 0) p = PackPixel(ramp / 4, 60, 20);
      const int dx = x - cx, dy = y - cy;
      // The test is strict, so the rim is left out; with width 300 the disc is centred at x = 200
      // with radius 60.
      if (dx * dx + dy * dy < radius * radius) p = PackPixel(255, 255, 255);
      row[x] = p;
    }
  }
  return buffer;
}

namespace {

LRESULT CALLBACK QuietWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

TestWindow::TestWindow(int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &QuietWindowProc;
  wc.lpszClassName = u"TransitionTestWindow";
  // The result is not checked, so a class already registered by an earlier TestWindow does not
  // stop the window being created.
  RegisterClassW(&wc);
  m_hwnd = CreateWindowExW(0, u"TransitionTestWindow", u"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           nullptr, nullptr);
  if (!m_hwnd) throw std::runtime_error("no window");
}

TestWindow::~TestWindow() {
  // The buffer goes first, while the window it was copied from still exists.
  m_surface.Destroy();
  if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

CBitmapBuffer& TestWindow::Surface() {
  RECT r{};
  GetClientRect(m_hwnd, &r);
  // The buffer is made only while empty, at the client size of that first call.
  if (m_surface.IsEmpty() && !m_surface.Create(r.right, r.bottom, BB_FORMAT_RGB565)) {
    throw std::runtime_error("no copy of the window");
  }
  HDC window = GetDC(m_hwnd);
  const BOOL copied = BitBlt(m_surface.GetDC(), 0, 0, r.right, r.bottom, window, 0, 0, SRCCOPY);
  // The window's DC is released before the check, so a throw does not keep it.
  ReleaseDC(m_hwnd, window);
  if (!copied) throw std::runtime_error("the window's pixels can't be read");
  return m_surface;
}

// Both buffers are read at the same coordinates; a width or height of zero or less gives 0.
int CountDifferences(const CBitmapBuffer& a, const CBitmapBuffer& b, int x, int y, int w, int h) {
  int count = 0;
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      if (PixelAt(a, column, row) != PixelAt(b, column, row)) ++count;
    }
  }
  return count;
}

}  // namespace layout_test
