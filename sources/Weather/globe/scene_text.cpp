/*
 * Small drawing helpers over a bitmap buffer's device context. Both text helpers select the font,
 * falling back to the stock system font when the font pointer is empty. They restore the previous
 * object afterwards so the context is left as found.
 */
#include "scene_text.h"

#include "display_helpers.h"

#include <cstring>

namespace qor::globe {

CBitmapBufferPtr CopyOf(const CBitmapBuffer& source) {
  auto copy = std::make_shared<CBitmapBuffer>();
  if (!copy->Create(source.GetWidth(), source.GetHeight(), BB_FORMAT_RGB565)) return nullptr;
  for (int y = 0; y < source.GetHeight(); ++y)
    std::memcpy(copy->Row(y), source.Row(y), static_cast<size_t>(source.GetWidth()) * 2);
  return copy;
}

void DrawWhiteText(CBitmapBuffer& target, const CSharedFont& font, const CString& text, RECT rect, UINT flags) {
  HDC dc = target.GetDC();
  if (!dc) return;
  const HGDIOBJ old = SelectObject(dc, font ? font->GetHandle() : GetStockObject(SYSTEM_FONT));
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  DrawTextFitted(dc, text, -1, &rect, flags | DT_NOPREFIX);
  SelectObject(dc, old);
}

SIZE MeasureText(CBitmapBuffer& target, const CSharedFont& font, const CString& text) {
  HDC dc = target.GetDC();
  SIZE size{0, 0};
  if (!dc) return size;
  const HGDIOBJ old = SelectObject(dc, font ? font->GetHandle() : GetStockObject(SYSTEM_FONT));
  RECT rect{0, 0, 0, 0};
  // DT_CALCRECT only measures the text into rect without drawing. A zero result leaves the size at
  // 0 × 0.
  if (DrawTextW(dc, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX) > 0)
    size = SIZE{rect.right - rect.left, rect.bottom - rect.top};
  SelectObject(dc, old);
  return size;
}

}  // namespace qor::globe
