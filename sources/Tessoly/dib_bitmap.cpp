/*
 * Manages two GDI drawing surfaces. CDibBitmap owns a 24-bit bottom-up DIB section whose bits are
 * written directly, and may keep one memory context with it selected until Draw, Reset or
 * destruction releases it. CMemoryDC owns a 16-bit 5-6-5 DIB section selected into its own memory
 * context for its whole life and blits it whole to a target. Both restore the context's previous
 * object before deleting the context and the bitmap.
 */
#include "dib_bitmap.h"

CDibBitmap::~CDibBitmap() { Reset(); }

void CDibBitmap::ReleaseSelection() {
  if (m_dc) {
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_previous = nullptr;
  }
}

// The selection is released first because GDI cannot delete a bitmap that is still selected into a
// context.
void CDibBitmap::Reset() {
  ReleaseSelection();
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_bits = nullptr;
  m_width = m_height = m_stride = 0;
}

// Rows are padded to 4 bytes: width 5 needs 15 bytes and gets 16. A positive height makes the rows
// bottom-up.
bool CDibBitmap::Create(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  Reset();
  BITMAPINFO info{};
  const int stride = (3 * width + 3) & ~3;
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(stride) * height;
  info.bmiHeader.biXPelsPerMeter = 3780;
  info.bmiHeader.biYPelsPerMeter = 3780;
  void* bits = nullptr;
  m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The old content is already gone, so a failure leaves the object empty.
  if (!m_bitmap || !bits) {
    if (m_bitmap) DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    return false;
  }
  m_bits = static_cast<BYTE*>(bits);
  m_width = width;
  m_height = height;
  m_stride = stride;
  return true;
}

// Create replaces any current content, BitBlt converts the source's pixel format into 24 bits, and
// a failed copy leaves the object empty.
bool CDibBitmap::LoadFromBitmap(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof(info), &info) == 0) return false;
  if (!Create(info.bmWidth, info.bmHeight)) return false;
  HDC screen = ::GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  bool copied = false;
  if (source && target) {
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, m_bitmap);
    copied = BitBlt(target, 0, 0, m_width, m_height, source, 0, 0, SRCCOPY) != FALSE;
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
  }
  if (source) DeleteDC(source);
  if (target) DeleteDC(target);
  if (!copied) Reset();
  return copied;
}

HDC CDibBitmap::GetDC() {
  if (!m_bitmap) return nullptr;
  if (!m_dc) {
    m_dc = CreateCompatibleDC(nullptr);
    if (m_dc) m_previous = SelectObject(m_dc, m_bitmap);
  }
  return m_dc;
}

// A bitmap can be selected into only one context at a time, so the cached context from GetDC is
// dropped first; the next GetDC makes a new one.
bool CDibBitmap::Draw(HDC target) {
  if (!m_bitmap || !target) return false;
  ReleaseSelection();
  HDC dc = CreateCompatibleDC(target);
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, m_bitmap);
  const BOOL done = BitBlt(target, 0, 0, m_width, m_height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  return done != FALSE;
}

void CMemoryDC::Release() {
  if (m_dc) {
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
  }
  if (m_bitmap) DeleteObject(m_bitmap);
  m_dc = nullptr;
  m_bitmap = nullptr;
  m_previous = nullptr;
  m_bits = nullptr;
  m_width = m_height = m_stride = 0;
}

// The three masks pick 5 red, 6 green and 5 blue bits. Rows are padded to 4 bytes, so width 5
// takes 10 bytes and gets 12. Any failed step releases what was made.
bool CMemoryDC::Create(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  void* bits = nullptr;
  m_dc = CreateCompatibleDC(nullptr);
  m_bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!m_dc || !m_bitmap || !bits) {
    Release();
    return false;
  }
  m_previous = SelectObject(m_dc, m_bitmap);
  m_bits = static_cast<BYTE*>(bits);
  m_stride = (2 * width + 3) & ~3;
  m_width = width;
  m_height = height;
  return true;
}

// Copies the whole surface with its top-left corner at (x, y).
bool CMemoryDC::BlitTo(HDC target, int x, int y) {
  if (!m_dc || !m_bitmap || !target) return false;
  return BitBlt(target, x, y, m_width, m_height, m_dc, 0, 0, SRCCOPY) != FALSE;
}
