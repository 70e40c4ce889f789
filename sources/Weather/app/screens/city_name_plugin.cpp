/*
 * Draws one favourite's name row and turns taps on it into commands for its dialog. The row's
 * favourite is the one at GetIndex in the favourites list. 2031 shows that city, 2000 adds a city
 * and 3000 opens the city's menu, matching the cases CCityDialog::OnCommand handles.
 * FitNameWithSuffix shortens the name with "..." so that the name and its country suffix fit the
 * row's width.
 */
#include "screens/city_name_plugin.h"

#include "cities/favorites_list.h"
#include "time/trace.h"

#include <win/gdi.h>
#include <win/text.h>

using namespace XmlLayouts;

namespace {

enum : int { COMMAND_ADD_CITY = 2000, COMMAND_SHOW_CITY = 2031, COMMAND_CITY_MENU = 3000 };

int TextWidth(HDC dc, const CString& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
  return size.cx;
}

}  // namespace

CString FitNameWithSuffix(HDC dc, const CString& name, const CString& suffix, int width) {
  if (TextWidth(dc, name + suffix) <= width) return name + suffix;
  // Binary search over how many leading characters to keep. For a 10-character name, mid is 5: if
  // it fits, lo becomes 5, else hi becomes 4. Rounding mid up ensures the loop always ends.
  int lo = 0, hi = name.GetLength();
  while (lo < hi) {  // the longest start of the name that fits with "..." and the suffix
    const int mid = (lo + hi + 1) / 2;
    if (TextWidth(dc, name.Left(mid) + u"..." + suffix) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // With lo 0 this is "..." plus the suffix alone, returned whether or not it fits.
  return name.Left(lo) + u"..." + suffix;
}

HRESULT CCityNamePlugin::GetSelectionType(int mode, int* type) {
  if (!type) return E_INVALIDARG;
  // A row past the last favourite cannot be selected.
  if (!GetFavoritesList().GetAt(GetIndex())) {
    *type = SELECTION_NONE;
    return S_OK;
  }
  return CSmartDialogPlugin::GetSelectionType(mode, type);
}

HRESULT CCityNamePlugin::OnActivate(const POINT*) {
  if (!Site()) return S_OK;
  // With favourites, a tap shows this row's city on the page. On an empty list, the tap asks for a
  // city to be added instead.
  if (GetFavoritesList().GetCount() > 0)
    Site()->SendEvent(DIALOG_EVENT_COMMAND, COMMAND_SHOW_CITY, reinterpret_cast<void*>(static_cast<INT_PTR>(GetIndex())));
  else
    Site()->SendEvent(DIALOG_EVENT_COMMAND, COMMAND_ADD_CITY, nullptr);
  return S_OK;
}

HRESULT CCityNamePlugin::OnClick(const POINT* point, int flag) {
  // Any other click, or one without a point, opens this row's city menu.
  if (point && flag == 0) return S_OK;  // a tap: taken, and activated when the pen lifts
  if (!Site()) return S_FALSE;
  Site()->SendEvent(DIALOG_EVENT_COMMAND, COMMAND_CITY_MENU, reinterpret_cast<void*>(static_cast<INT_PTR>(GetIndex())));
  return S_FALSE;
}

HRESULT CCityNamePlugin::Paint(const DIALOG_PAINT* paint) {
  const CProfilerScope profiled("CCityNamePlugin::Paint");
  if (!paint || !TestCondition()) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    const CFavoriteCity* city = GetFavoritesList().GetAt(GetIndex());
    RECT rect;
    // A missing paint rect is thrown inside GuardPlugin rather than returned.
    if (!GetPaintRect(*paint, rect)) throw CQorException(E_FAIL);
    if (!city) return S_OK;
    ApplyTextStyle(paint->dc, Context(), FALSE);
    CString country = city->GetShortCountry();
    if (!country.IsEmpty()) {
      CharUpperBuffW(country.GetBuffer(), static_cast<DWORD>(country.GetLength()));
      country.ReleaseBuffer();
    }
    const CString text = FitNameWithSuffix(paint->dc, city->GetDisplayName(), CString(u", ") + country, rect.right - rect.left);
    // An alignment of 0 is left and 2 is right; any other value centres. For the vertical
    // alignment, 0 is top and 8 is bottom.
    const UINT align = GetAlign() == 0 ? DT_LEFT : GetAlign() == 2 ? DT_RIGHT : DT_CENTER;
    const UINT valign = GetVAlign() == 0 ? DT_TOP : GetVAlign() == 8 ? DT_BOTTOM : DT_VCENTER;
    DrawTextW(paint->dc, text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX | align | valign);
    return S_OK;
  });
}
