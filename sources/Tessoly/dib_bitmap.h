// The Today item's drawing surfaces: a 24-bit DIB section whose pixels are composed directly,
// and a screen-compatible off-screen surface that text is drawn on and that is copied to the
// window in one blit.
#pragma once

#include <windows.h>

class CDibBitmap {
 public:
  CDibBitmap() = default;
  ~CDibBitmap();
  CDibBitmap(const CDibBitmap&) = delete;
  CDibBitmap& operator=(const CDibBitmap&) = delete;

  // A bottom-up 24-bit section; false for a size of 0 or less.
  bool Create(int width, int height);
  // A copy of the bitmap's pixels, through two screen-compatible contexts.
  bool LoadFromBitmap(HBITMAP bitmap);
  // The whole DIB to (0, 0) of the context.
  bool Draw(HDC target);
  // A context with the DIB selected, made on first use and kept until Reset or destruction.
  HDC GetDC();
  void Reset();

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_stride; }
  BYTE* Bits() const { return m_bits; }
  HBITMAP Handle() const { return m_bitmap; }
  bool IsValid() const { return m_bitmap != nullptr; }
  // Pixel (x, y), y from the top: 3 bytes blue, green, red. No bounds check.
  BYTE* Pixel(int x, int y) const { return m_bits + static_cast<size_t>(m_height - y - 1) * m_stride + 3 * x; }

 private:
  void ReleaseSelection();

  int m_width = 0;
  int m_height = 0;
  int m_stride = 0;
  BYTE* m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
};

// The off-screen image in the screen's own 5-6-5 pixels, so the one blit to the window is a copy;
// its pixels are open to the item, which writes the composed DIB into them itself.
class CMemoryDC {
 public:
  CMemoryDC() = default;
  ~CMemoryDC() { Release(); }
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  bool Create(int width, int height);
  bool BlitTo(HDC target, int x = 0, int y = 0);
  void Release();

  HDC DC() const { return m_dc; }
  HBITMAP Bitmap() const { return m_bitmap; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Rows bottom-up, two bytes a pixel.
  BYTE* Bits() const { return m_bits; }
  int Stride() const { return m_stride; }

 private:
  int m_width = 0;
  int m_height = 0;
  int m_stride = 0;
  BYTE* m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_previous = nullptr;
};
