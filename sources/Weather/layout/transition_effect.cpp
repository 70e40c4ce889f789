/*
 * Base of the screen transitions. The constructor checks both pictures, splits off a strip along
 * the right edge in landscape or the bottom edge otherwise, and takes the window DC. Prepare
 * allocates the work buffer and must run before DrawFrame. Each frame, the subclass's DrawEffect
 * paints the effect area into the work buffer, which is blitted, and then the strip is cross-faded
 * on its own. Finish paints the final picture.
 */
#include "transition_effect.h"

#include "com/qor_exception.h"
#include "image_blend.h"
#include "screen_facts.h"

#include <algorithm>

namespace {

constexpr int kStripAt96 = 48;
constexpr int kSquareStripAt96 = 26;

}  // namespace

CTransitionEffect::CTransitionEffect(HWND window, CBitmapBufferPtr fromImage, CBitmapBufferPtr toImage,
                                     DWORD duration)
    : m_from(std::move(fromImage)), m_to(std::move(toImage)), m_duration(duration), m_window(window) {
  if (!m_from || !m_to || m_from->IsEmpty() || m_to->IsEmpty() || duration == 0) {
    CQorException::ThrowCheckFailed();
  }
  RECT window_rect{};
  GetWindowRect(window, &window_rect);
  const int screenWidth = window_rect.right - window_rect.left;
  const int screenHeight = window_rect.bottom - window_rect.top;
  const int imageWidth = m_from->GetWidth(), imageHeight = m_from->GetHeight();
  m_width = imageWidth;
  m_height = imageHeight;
  // The strip width is dpi-scaled and never exceeds the picture's size. A square screen uses the
  // narrower strip.
  if (screenHeight < screenWidth) {
    const int strip = std::min(Scaled(kStripAt96), imageWidth);
    m_strip = {imageWidth - strip, 0, imageWidth, imageHeight};
    m_width -= strip;
  } else {
    const int strip = std::min(Scaled(screenWidth == screenHeight ? kSquareStripAt96 : kStripAt96), imageHeight);
    m_strip = {0, imageHeight - strip, imageWidth, imageHeight};
    m_height -= strip;
  }
  m_dc = GetDC(window);
}

CTransitionEffect::~CTransitionEffect() {
  if (m_dc) ReleaseDC(m_window, m_dc);
}

int CTransitionEffect::Dpi() { return qor::layout::GetScreenFacts().dpiY; }

// Rounds to nearest: at 144 dpi, 48 pixels become (144 * 48 + 48) / 96 = 72.
int CTransitionEffect::Scaled(int pixelsAt96) { return (Dpi() * pixelsAt96 + 48) / 96; }

DWORD CTransitionEffect::Prepare() {
  if (m_width <= 0 || m_height <= 0 || !m_work.Create(m_width, m_height, BB_FORMAT_RGB565)) {
    CQorException::ThrowOutOfMemory();
  }
  return m_duration;
}

void CTransitionEffect::DrawFrame(DWORD t) {
  t = std::min(t, m_duration);
  DrawEffect(t);
  BitBlt(m_dc, 0, 0, m_width, m_height, m_work.GetDC(), 0, 0, SRCCOPY);
  BlendStrip(t);
}

// The strip reuses the work buffer's top-left corner, so it must run after the frame's blit. The
// blend weight climbs from 0 to 255 over the duration: t = 200 of 400 gives 127. The final blit is
// clipped to the work buffer's size.
void CTransitionEffect::BlendStrip(DWORD t) {
  const int w = m_strip.right - m_strip.left, h = m_strip.bottom - m_strip.top;
  if (w <= 0 || h <= 0) return;
  CBitmapBuffer::Copy(m_work, 0, 0, w, h, *m_from, m_strip.left, m_strip.top);
  qor::layout::BlendImages(m_work, 0, 0, w, h, *m_to, m_strip.left, m_strip.top,
                           static_cast<int>(static_cast<ULONGLONG>(t) * 255 / m_duration));
  BitBlt(m_dc, m_strip.left, m_strip.top, std::min(w, m_work.GetWidth()), std::min(h, m_work.GetHeight()),
         m_work.GetDC(), 0, 0, SRCCOPY);
}

// Paints the whole new picture over both the effect area and the strip. The end message is posted
// only when the run was not aborted.
void CTransitionEffect::Finish(bool aborted) {
  BitBlt(m_dc, 0, 0, m_to->GetWidth(), m_to->GetHeight(), m_to->GetDC(), 0, 0, SRCCOPY);
  if (!aborted) PostMessageW(m_window, WM_TRANSITION_ENDED, 0, 0);
}
