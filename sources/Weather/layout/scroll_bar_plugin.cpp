/*
 * Paints the vertical scroll bar into the paint DC when the content is taller than the window. A
 * track at alpha 100 and a thumb at alpha 200 are drawn in white, 3 pixels wide and with a thumb
 * at least 10 pixels tall at 96 dpi, scaled with the dots per inch.
 */
#include "scroll_bar_plugin.h"
#include "screen_facts.h"
#include "window_services.h"

#include <algorithm>

namespace XmlLayouts {

HRESULT CWthScrollBarPlugin::Paint(const DIALOG_PAINT* paint) {
  if (!paint || !m_vertical || IsTransitionPending()) return S_OK;
  const int content = paint->content.bottom - paint->content.top;
  // Empty content fails; every other reason to skip drawing returns S_OK.
  if (content <= 0) return E_FAIL;
  CBitmapBuffer target;
  if (!AttachPaintTarget(target, paint->dc)) return S_OK;
  const int visible = paint->window.cy;
  if (visible >= content) return S_OK;
  const qor::layout::ScreenFacts screen = qor::layout::GetScreenFacts();
  const int width = (3 * screen.dpiX + 48) / 96;
  const int minimum = (10 * screen.dpiY + 48) / 96;
  const int x = paint->window.cx - width;
  const int top = 0, bottom = top + visible;
  const long long position = paint->scroll.y - paint->content.top;
  // Positions are scaled by visible over content in 64 bits. For example, content 1000, visible
  // 250 and position 500 give a thumb from 125 to 750 x 250 / 1000 = 187.
  const int thumbTop = static_cast<int>(std::clamp<long long>(top + position * visible / content, top, bottom));
  const int thumbBottom = static_cast<int>(
      std::max<long long>(thumbTop + minimum, top + (position + visible) * visible / content));
  CBitmapBuffer::FillRect(target, x, top, width, thumbTop - top, 0xFFFFFF, 100);
  CBitmapBuffer::FillRect(target, x, thumbTop, width, thumbBottom - thumbTop, 0xFFFFFF, 200);
  // The thumb may reach or pass the bottom, so the lower track is drawn only when room is left.
  if (thumbBottom < bottom) CBitmapBuffer::FillRect(target, x, thumbBottom, width, bottom - thumbBottom, 0xFFFFFF, 100);
  return S_OK;
}

}  // namespace XmlLayouts
