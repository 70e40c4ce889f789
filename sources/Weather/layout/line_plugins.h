// Lines and rectangles: the pictured separator of three cells, the etched gradient separator,
// and a plain filled or bordered rectangle.
#pragma once

#include "smart_dialog_plugin.h"

namespace XmlLayouts {

class CDlgPluginSeparator : public CBaseDialogPlugin {
 public:
  using CBaseDialogPlugin::Paint;
  CDlgPluginSeparator() { m_readAttributesOnLayout = true; }
  HRESULT Paint(HDC dc, void* bits, int mode) override;
  HRESULT ReadAttributes() override;

 private:
  CSkinImage m_image;
  int m_cap = 0;
  int m_height = 0;
  RECT m_rect{0, 0, 0, 0};
};

class CGradientSeparatorPlugin : public CSmartDialogPlugin {
 public:
  CGradientSeparatorPlugin() : CSmartDialogPlugin(SELECTION_NONE) {}
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(GetSelectionType)(int mode, int* type) override;
};

class CDlgPluginRect : public CSmartDialogPlugin {
 public:
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
};

}  // namespace XmlLayouts
