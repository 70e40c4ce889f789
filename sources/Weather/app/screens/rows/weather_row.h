// The common frame of the weather screens' list rows: the reference count and the list's calls,
// the layout values a row reads (from its layout entry first, then from its skin), the
// selection highlight and the separator bar under each row.
#pragma once

#include "IScrollListParent.h"
#include "com/com_ptr.h"
#include "display_helpers.h"
#include "font_cell.h"
#include "skin.h"

#include <win/cstring.h>

#include <vector>

// The values of one row's layout: the list's layout entry first, then the skin it names.
class CRowLayout {
 public:
  bool Open(IDialogPluginCtx* context);
  bool Int(LPCWSTR name, int& value) const;
  // `landscapeTwin` reads "<name>L" instead on a screen wider than high.
  bool Rect(LPCWSTR name, RECT& rect, bool landscapeTwin = false) const;
  // From the skin only, never from the layout entry.
  bool SkinRect(LPCWSTR name, RECT& rect) const;
  // From the layout entry only.
  bool ContextFont(LPCWSTR name, HFONT& font) const;
  bool Font(LPCWSTR name, HFONT& font);
  // A vertical strip of square icons and its mask from the skin.
  bool Strip(LPCWSTR image, LPCWSTR mask, CSkinImage& strip) const;
  // A picture and its mask from the skin; false when the skin has neither.
  bool Picture(LPCWSTR image, LPCWSTR mask, CSkinImage& picture) const;
  static bool IsLandscape();

 private:
  CComPtr<IDialogPluginCtx> m_context;
  CRefPtr<UniformSkin::CSkin> m_skin;
  std::vector<CSharedFont> m_fonts;  // skin fonts kept while the row may draw with them
};

class CWeatherRow : public CListItem {
 public:
  ULONG AddRef() override { return ++m_refCount; }
  ULONG Release() override;
  HRESULT OnActivated() override { return S_OK; }
  HRESULT OnClick(int, const RECT*, const POINT*) override { return E_FAIL; }
  int GetHeight(int, int) override { return m_height; }
  BOOL IsSelectable(int) override { return FALSE; }
  HRESULT Attach(IDialogManager* manager, IDialogSite* site) override;
  // Reads the row's layout values; a missing one keeps the row out of the list.
  HRESULT SetContext(IDialogPluginCtx* context) override;

 protected:
  ~CWeatherRow() override = default;
  virtual HRESULT LoadLayout(CRowLayout&) { return S_OK; }
  // White text on a transparent back; the selected row on the accent.
  static void BeginPaint(CBitmapBuffer& image, HDC dc, int state, const RECT& rect);
  // The bar along the row's bottom: a rounded outline one pixel wide, its corners turned at 4 pixels.
  static void DrawSeparator(CBitmapBuffer& image, const RECT& rect);
  // A layout rectangle, given from the row's top-left corner, where the row stands.
  static RECT Offset(const RECT& r, const RECT& row) { return OffsetRectCopy(r, row.left, row.top); }
  static void Text(HDC dc, HFONT font, LPCWSTR text, RECT rect, UINT flags);

  CRowLayout m_layout;
  int m_height = 0;
  IDialogSite* m_site = nullptr;  // the list's dialog; lives longer than its rows
  IDialogManager* m_manager = nullptr;

 private:
  ULONG m_refCount = 0;
};

// Screen constants come in threes: wide screen (width above 400), 320 x 320, any other, by the
// layout engine's screen facts (which tests set to lay a page out for another screen).
int ByLayoutScreenClass(int wide, int square, int other);
int ScreenDpiX();
int ScreenDpiY();
