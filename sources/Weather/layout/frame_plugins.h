// Framed panels drawn from nine-cell skin pictures over a translucent background, and the
// plain frame of eight border tiles.
#pragma once

#include "smart_dialog_plugin.h"

namespace XmlLayouts {

class CDlgPluginFrameWithBackground : public CSmartDialogPlugin {
 public:
  // Asks the base to read attributes on layout, and the frame is never selectable.
  CDlgPluginFrameWithBackground() : CSmartDialogPlugin(SELECTION_NONE) { m_readAttributesOnLayout = true; }
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  HRESULT ReadAttributes() override;

  int GetOpacity() const { return m_opacity; }

 protected:
  // A private copy of the skin picture, which is re-hued in place.
  CSkinImage m_image;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  // Only the low byte is kept, 0..255.
  int m_opacity = 179;
  COLORREF m_background = 0;
  // Set when no BackgroundColor is given; m_hueAtLoad then holds the system hue the copy was made
  // for, or -1 when there is none.
  bool m_followHue = false;
  int m_hueAtLoad = -1;
};

class CDlgPluginFrameWithBackgroundClickable : public CDlgPluginFrameWithBackground {
 public:
  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  STDMETHOD(OnEvent)(int code, LPARAM parameter, void* record) override;

 private:
  // Set by key-up and cleared by key-down.
  bool m_down = false;
};

class CDlgPluginFrame : public CSmartDialogPlugin {
 public:
  CDlgPluginFrame() { m_readAttributesOnLayout = true; }
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  HRESULT ReadAttributes() override;

 private:
  CSkinImage m_border;
  // Width of one of the eight Border tiles; m_imageHeight is their height.
  int m_tile = 0;
  int m_imageHeight = 0;
  int m_opacity = 0;
  COLORREF m_background = 0;
};

}  // namespace XmlLayouts
