/*
 * Builds the provider row. Init chooses a logo that fits within half the screen width and 40
 * pixels per 96 dpi of height; when there is none, it appends the provider's name to the
 * translated "Powered by". Paint centres the text and logo together as one block, or draws the
 * text alone. A tap sends the dialog a command that carries the source identifier.
 */
#include "screens/rows/provider_row.h"

#include "localizer/localizer.h"
#include "screen_facts.h"
#include "sources/provider_logos_cache.h"

#include <win/gdi.h>

HRESULT CWeatherProviderListItem::Init(DWORD sourceId, CWeatherProviderLogosCache* cache) {
  if (!cache) return S_FALSE;
  m_sourceId = sourceId;
  // 46 pixels at 96 dpi, rounded to the nearest pixel: at 96 dpi (4416 + 48) / 96 gives 46.
  m_height = (ScreenDpiY() * 46 + 48) / 96;
  m_text = GetLocalizer().Translate(u"Powered by");
  const int maxWidth = qor::layout::GetScreenFacts().width / 2;
  const int maxHeight = (ScreenDpiY() * 40 + 48) / 96;
  if (!cache->GetFittedLogo(sourceId, maxWidth, maxHeight, m_logo, m_logoMask)) {
    // Both handles are cleared, so HasLogo is false and Paint takes the text-only branch.
    m_logo = m_logoMask = nullptr;
    m_text += u" ";
    m_text += cache->GetName();
  }
  m_homePage = cache->GetHomePage();
  return S_OK;
}

HRESULT CWeatherProviderListItem::LoadLayout(CRowLayout& layout) {
  // the row keeps the font the list left in the device context when the skin names none
  if (!layout.Font(u"MP_Font", m_font)) m_font = nullptr;
  return S_OK;
}

HRESULT CWeatherProviderListItem::OnClick(int, const RECT*, const POINT*) {
  if (!m_site) return E_FAIL;
  // Command 1001, with the source identifier carried in the pointer-sized argument.
  m_site->SendEvent(DIALOG_EVENT_COMMAND, 1001, reinterpret_cast<void*>(static_cast<uintptr_t>(m_sourceId)));
  return S_OK;
}

HRESULT CWeatherProviderListItem::Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) {
  if (!image || !rect) return E_FAIL;
  BeginPaint(*image, dc, state, *rect);
  HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
  if (HasLogo()) {
    const int gap = (ScreenDpiX() + 6) * 8 / 96;
    SIZE size{};
    GetTextExtentPoint32W(dc, m_text, m_text.GetLength(), &size);
    const int logoWidth = m_logo->GetWidth(), logoHeight = m_logo->GetHeight();
    // Centres text, gap and logo as one block. A 480-pixel row with text 200, gap 8 and logo 100
    // starts the text 86 pixels in.
    const int x = rect->left + (rect->right - rect->left - gap - size.cx - logoWidth) / 2;
    RECT textRect{x, rect->top, x + size.cx, rect->bottom};
    DrawTextW(dc, m_text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    const int lift = (ScreenDpiY() + 24) * 2 / 96;
    const int y = rect->top + (rect->bottom - rect->top - lift - logoHeight) / 2;
    CBitmapBuffer::BlendMasked(*image, x + size.cx + gap, y, logoWidth, logoHeight, *m_logo, 0, 0, *m_logoMask, 255);
  } else {
    RECT textRect = *rect;
    DrawTextW(dc, m_text, -1, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  if (old) SelectObject(dc, old);
  DrawSeparator(*image, *rect);
  return S_OK;
}
