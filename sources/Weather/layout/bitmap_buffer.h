// An off-screen device-independent bitmap whose pixels the engine addresses directly, and the
// raster operations on those pixels (mostly RGB565 with 1, 4 or 8-bit masks and a global alpha).
// Buffers are shared between owners through std::shared_ptr.
#pragma once

#include <win/types.h>

#include <memory>

namespace qor::layout { struct DibDescription; }

// Pixel format codes of CBitmapBuffer::Create.
enum : int {
  BB_FORMAT_1BPP = 0,
  BB_FORMAT_4BPP = 1,
  BB_FORMAT_8BPP = 2,
  BB_FORMAT_RGB565 = 3,
  BB_FORMAT_24BPP = 4,
  BB_FORMAT_32BPP = 5,
};

class CBitmapBuffer {
 public:
  CBitmapBuffer() = default;
  CBitmapBuffer(const CBitmapBuffer&) = delete;
  CBitmapBuffer& operator=(const CBitmapBuffer&) = delete;
  virtual ~CBitmapBuffer();

  bool Create(int width, int height, int format);
  // Wraps a section made from a bitmap file's description (colour table included).
  bool CreateFromDescription(const qor::layout::DibDescription& description);
  bool Attach(HBITMAP bitmap, bool owns);
  bool AttachSelected(HBITMAP bitmap, HDC dc);
  HDC GetDC();
  void ReleaseDC();
  void Destroy();

  bool IsEmpty() const { return m_bits == nullptr; }
  bool OwnsBitmap() const { return m_owns; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetStride() const { return m_stride; }
  int GetBpp() const { return m_bpp; }
  bool IsTopDown() const { return m_topDown != 0; }
  BYTE* GetBits() const { return m_bits; }
  HBITMAP GetBitmap() const { return m_bitmap; }
  // First byte of row y (0 = top of the picture) whatever the row order in memory.
  BYTE* Row(int y) const {
    return m_bits + static_cast<ptrdiff_t>(m_topDown ? y : m_height - 1 - y) * m_stride;
  }
  WORD* Row16(int y) const { return reinterpret_cast<WORD*>(Row(y)); }

  // Raster operations: rectangles are x, y, width, height; source and mask share coordinates.
  // True when done or nothing lay inside the clip; false for a format not handled.
  static bool Copy(CBitmapBuffer& dst, int x, int y, int w, int h, const CBitmapBuffer& src,
                   int sx, int sy);
  static bool BlendMasked(CBitmapBuffer& dst, int x, int y, int w, int h,
                          const CBitmapBuffer& src, int sx, int sy, const CBitmapBuffer& mask,
                          int alpha);
  // colour -1 (0xFFFFFFFF) takes each destination pixel as the base.
  static bool CopyMasked8(CBitmapBuffer& dst, int x, int y, int w, int h,
                          const CBitmapBuffer& src, int sx, int sy, const CBitmapBuffer& mask,
                          COLORREF colour);
  static bool FillRect(CBitmapBuffer& dst, int x, int y, int w, int h, COLORREF colour, int alpha);
  static bool FillMasked(CBitmapBuffer& dst, int x, int y, int w, int h, COLORREF colour, int sx,
                         int sy, const CBitmapBuffer& mask, int alpha);
  // Gives every pixel the hue (0-239; negative turns colours grey), keeping value and
  // saturation. The rectangle must lie inside the buffer.
  static bool ShiftHue(CBitmapBuffer& dst, int x, int y, int w, int h, int hue);

 private:
  bool TakeSection(HBITMAP bitmap, bool owns);

  bool m_owns = false;
  int m_width = 0;
  int m_height = 0;
  int m_stride = 0;
  int m_topDown = 0;
  int m_bpp = 0;
  BYTE* m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  int m_savedDc = 0;
};

typedef std::shared_ptr<CBitmapBuffer> CBitmapBufferPtr;
