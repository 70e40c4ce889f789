/*
 * Supplies what every weather row shares. CRowLayout looks each value up first in the dialog's
 * layout entry and then in the data bag of the skin that entry names, and keeps skin fonts alive
 * for the row. CWeatherRow counts its references and deletes itself at zero. When the list sets
 * its context, it opens its layout and hands it to the row's LoadLayout. It also offers painting
 * helpers for the selection, the separator and the text.
 */
#include "screens/rows/weather_row.h"

#include "display_helpers.h"
#include "factories.h"
#include "screen_facts.h"

#include <win/gdi.h>

namespace {

// The separator's outline over the sky: seen, but quieter than the rows' white texts.
constexpr int kSeparatorOpacity = 110;

// The landscape name: "MH_TempRect" becomes "MH_TempRectL".
CString Twin(LPCWSTR name) { return CString(name) + u"L"; }

}  // namespace

int ScreenDpiX() { return qor::layout::GetScreenFacts().dpiX; }
int ScreenDpiY() { return qor::layout::GetScreenFacts().dpiY; }

int ByLayoutScreenClass(int wide, int square, int other) {
  const auto facts = qor::layout::GetScreenFacts();
  // Example: a screen 480 wide is wide; 320 by 320 is square; 240 by 320 is other.
  if (facts.width > 400) return wide;
  if (facts.width == 320 && facts.height == 320) return square;
  return other;
}

// Read from the system's screen metrics, not from the layout engine's screen facts.
bool CRowLayout::IsLandscape() { return GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN); }

bool CRowLayout::Open(IDialogPluginCtx* context) {
  m_context = context;
  m_skin = nullptr;
  m_fonts.clear();
  if (!context) return false;
  CBstr skinName;
  // An empty skin name leaves no skin, so values then come from the layout entry alone.
  if (context->GetSkinName(skinName.Out()) == S_OK && *skinName.Text())
    m_skin = ::GetSkinByName(skinName.Text());
  if (m_skin) {
    const CSkinReadScope scope(m_skin.Get(), true, true);
  }
  return true;
}

bool CRowLayout::Int(LPCWSTR name, int& value) const {
  if (m_context && m_context->GetInt(name, &value) == S_OK) return true;
  return m_skin && GetDataBagInt(m_skin->GetDataBag(), name, value);
}

bool CRowLayout::Rect(LPCWSTR name, RECT& rect, bool landscapeTwin) const {
  // The twin key is used for both the layout entry and the skin.
  const CString key = landscapeTwin && IsLandscape() ? Twin(name) : CString(name);
  if (m_context && m_context->GetRect(key, &rect) == S_OK) return true;
  return m_skin && GetDataBagRect(m_skin->GetDataBag(), key, rect);
}

bool CRowLayout::SkinRect(LPCWSTR name, RECT& rect) const {
  return m_skin && GetDataBagRect(m_skin->GetDataBag(), name, rect);
}

bool CRowLayout::ContextFont(LPCWSTR name, HFONT& font) const {
  return m_context && m_context->GetFont(name, &font) == S_OK && font;
}

bool CRowLayout::Font(LPCWSTR name, HFONT& font) {
  // A null font from the layout entry falls through to the skin.
  if (m_context && m_context->GetFont(name, &font) == S_OK && font) return true;
  CSharedFont shared;
  if (!m_skin || !GetDataBagFont(m_skin->GetDataBag(), name, shared) || !shared) return false;
  font = shared->GetHandle();
  // The shared font is kept so its handle stays valid while the row draws with it.
  m_fonts.push_back(shared);
  return font != nullptr;
}

bool CRowLayout::Strip(LPCWSTR image, LPCWSTR mask, CSkinImage& strip) const {
  if (!m_skin) return false;
  const CSkinReadScope scope(m_skin.Get(), true, true);
  return m_skin->LoadImageFiles(image, mask, strip, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED) && !strip.IsEmpty();
}

bool CRowLayout::Picture(LPCWSTR image, LPCWSTR mask, CSkinImage& picture) const {
  if (!m_skin) return false;
  const CSkinReadScope scope(m_skin.Get(), true, true);
  return m_skin->LoadImageFiles(image, mask, picture, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED) && !picture.IsEmpty();
}

ULONG CWeatherRow::Release() {
  const ULONG left = --m_refCount;
  // The count starts at 0, so the list's first AddRef makes it 1.
  if (left == 0) delete this;
  return left;
}

HRESULT CWeatherRow::Attach(IDialogManager* manager, IDialogSite* site) {
  m_manager = manager;
  m_site = site;
  return S_OK;
}

HRESULT CWeatherRow::SetContext(IDialogPluginCtx* context) {
  if (!context) return E_FAIL;
  if (!m_layout.Open(context)) return E_FAIL;
  return LoadLayout(m_layout);
}

void CWeatherRow::BeginPaint(CBitmapBuffer& image, HDC dc, int state, const RECT& rect) {
  // The selected row takes the accent, solid, as the menus' highlighted entries do: white text on
  // a white wash over the sky read at only about 4:1.
  if (state == 2)
    CBitmapBuffer::FillRect(image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, RGB(40, 86, 153), 255);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
}

void CWeatherRow::DrawSeparator(CBitmapBuffer& image, const RECT& rect) {
  // Two pixels per 96 dpi, rounded to whole steps: 2 at 96 dpi, 4 at 192 dpi.
  const int height = (ScreenDpiY() + 48) / 96 * 2;
  const RECT bar{rect.left, rect.bottom - height, rect.right, rect.bottom};
  DrawRoundedFrame(image, bar, 1, 4, RGB(255, 255, 255), kSeparatorOpacity);
}

void CWeatherRow::Text(HDC dc, HFONT font, LPCWSTR text, RECT rect, UINT flags) {
  if (!text || !*text) return;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  // DT_VCENTER only centres single-line text, so DT_SINGLELINE is added with it.
  DrawTextW(dc, text, -1, &rect, flags | DT_NOPREFIX | ((flags & DT_VCENTER) ? DT_SINGLELINE : 0));
  if (old) SelectObject(dc, old);
}
