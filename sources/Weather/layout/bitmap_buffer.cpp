/*
 * Wraps DIB sections as pixel buffers. Create turns a format code into a description: grey
 * palettes for the indexed formats and 5-6-5 bitfield masks for RGB565. TakeSection reads the
 * section's size, row order, depth, stride and bits back into the fields. GetDC makes a memory
 * context on demand only for owned bitmaps. ReleaseDC and Destroy undo that and free only what the
 * buffer owns.
 */
#include "bitmap_buffer.h"

#include "dib_section.h"

#include <win/gdi.h>

using qor::layout::DibDescription;

CBitmapBuffer::~CBitmapBuffer() { Destroy(); }

bool CBitmapBuffer::Create(int width, int height, int format) {
  // Destroy comes first, so a failed or rejected Create leaves the buffer empty.
  Destroy();
  if (width <= 0 || height <= 0) return false;
  DibDescription d;
  d.width = width;
  d.height = height;
  switch (format) {
    case BB_FORMAT_1BPP:
      d.bpp = 1;
      d.colours = {0x000000, 0xFFFFFF};
      break;
    case BB_FORMAT_4BPP:
      d.bpp = 4;
      // A 16-step grey ramp: i = 15 gives 240, that is 0xF0F0F0.
      for (DWORD i = 0; i < 16; ++i) d.colours.push_back((16 * i) * 0x010101u);
      break;
    case BB_FORMAT_8BPP:
      d.bpp = 8;
      for (DWORD i = 0; i < 256; ++i) d.colours.push_back(i * 0x010101u);
      break;
    case BB_FORMAT_RGB565:
      d.bpp = 16;
      d.compression = qor::layout::kBiBitfields;
      d.masks[0] = 0xF800;
      d.masks[1] = 0x07E0;
      d.masks[2] = 0x001F;
      break;
    case BB_FORMAT_24BPP:
      d.bpp = 24;
      d.masks[0] = 0xFF0000;
      d.masks[1] = 0x00FF00;
      d.masks[2] = 0x0000FF;
      break;
    case BB_FORMAT_32BPP:
      d.bpp = 32;
      break;
    default:
      // An unknown format code creates nothing.
      return false;
  }
  return CreateFromDescription(d);
}

bool CBitmapBuffer::CreateFromDescription(const DibDescription& description) {
  Destroy();
  HBITMAP bitmap = qor::layout::CreateDibSection(description, nullptr);
  return bitmap && TakeSection(bitmap, true);
}

bool CBitmapBuffer::Attach(HBITMAP bitmap, bool owns) {
  Destroy();
  if (!bitmap) return false;
  // On failure an owned bitmap is deleted here, because the buffer never took it.
  if (!TakeSection(bitmap, owns)) {
    if (owns) qor::layout::DeleteDibSection(bitmap);
    return false;
  }
  return true;
}

bool CBitmapBuffer::AttachSelected(HBITMAP bitmap, HDC dc) {
  Destroy();
  // The bitmap and the context are borrowed: m_owns stays false, so ReleaseDC and Destroy never
  // delete them.
  if (!bitmap || !TakeSection(bitmap, false)) return false;
  m_dc = dc;
  return true;
}

bool CBitmapBuffer::TakeSection(HBITMAP bitmap, bool owns) {
  DibDescription d;
  BYTE* bits = nullptr;
  if (!qor::layout::QueryDibSection(bitmap, &d, &bits) || !bits) return false;
  m_owns = owns;
  m_width = d.width;
  // A negative height marks top-down rows: -32 gives height 32 with m_topDown 1, which Row uses to
  // index rows.
  m_height = d.height < 0 ? -d.height : d.height;
  m_topDown = d.height < 0 ? 1 : 0;
  m_bpp = d.bpp;
  m_stride = qor::layout::DibStride(m_width, m_bpp);
  m_bits = bits;
  m_bitmap = bitmap;
  return true;
}

HDC CBitmapBuffer::GetDC() {
  // Returns the current context, or null for a non-owned buffer with none, since only owned
  // bitmaps get one made here.
  if (m_dc || !m_owns || !m_bitmap) return m_dc;
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  if (screen) ::ReleaseDC(nullptr, screen);
  if (!dc) return nullptr;
  // The state is saved before the bitmap is selected, so RestoreDC selects it out again.
  m_savedDc = SaveDC(dc);
  SelectObject(dc, m_bitmap);
  m_dc = dc;
  return m_dc;
}

void CBitmapBuffer::ReleaseDC() {
  if (m_owns && m_dc) {
    // restoring the saved state selects the bitmap out before the context goes
    RestoreDC(m_dc, m_savedDc);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_savedDc = 0;
  }
}

void CBitmapBuffer::Destroy() {
  ReleaseDC();
  // Only an owned section is deleted; a borrowed context is simply forgotten.
  if (m_owns && m_bitmap) qor::layout::DeleteDibSection(m_bitmap);
  m_owns = false;
  m_width = m_height = m_stride = m_topDown = m_bpp = 0;
  m_bits = nullptr;
  m_bitmap = nullptr;
  m_dc = nullptr;
  m_savedDc = 0;
}
