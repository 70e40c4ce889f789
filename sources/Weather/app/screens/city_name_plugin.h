// The layout plugin "CityName": the name of the favourite at its Index, with the country after
// it, as a row of the city list. A tap shows that city (or adds one when there are none); a
// tap-and-hold opens the city's menu.
#pragma once

#include "smart_dialog_plugin.h"

#include <win/cstring.h>

class CCityNamePlugin : public XmlLayouts::CSmartDialogPlugin {
 public:
  using CSmartDialogPlugin::Paint;
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  // Not selectable when no favourite stands at Index.
  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  // Called with flag 1 once the pen has been held (or without a point from the keyboard): the
  // city menu opens. A plain tap (flag 0) is taken, so that OnActivate follows when the pen lifts.
  STDMETHOD(OnClick)(const POINT* point, int flag) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
};

// The name cut with "..." so that the suffix after it still fits in `width` pixels.
CString FitNameWithSuffix(HDC dc, const CString& name, const CString& suffix, int width);
