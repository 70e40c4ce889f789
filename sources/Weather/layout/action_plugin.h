// The tab-like action buttons of the menu bar: an icon of the "TabIcons" strip, tinted with the
// system hue while not selected, the "TabSelection" picture under it while the pen holds it,
// and the soft keys that press it. A button with a "Popup" opens that layout as the screen's
// pop-up menu instead of sending a command.
#pragma once

#include "base_dialog_plugin.h"
#include "popup_menu.h"
#include "skin_image.h"

namespace XmlLayouts {

class CDlgPluginAction : public CBaseDialogPlugin {
 public:
  using CBaseDialogPlugin::Paint;
  CDlgPluginAction(int commandId, bool tinted)
      : CBaseDialogPlugin(SELECTION_BY_PLUGIN), m_command(commandId), m_tinted(tinted) {
    m_readAttributesOnLayout = true;
  }

  STDMETHOD(GetSelectionType)(int mode, int* type) override;
  STDMETHOD(OnSelect)(int key, const POINT* point, const RECT* previous) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
  STDMETHOD(OnEvent)(int code, LPARAM parameter, void* record) override;
  HRESULT Paint(HDC dc, void* bits, int mode) override;
  HRESULT ReadAttributes() override;

  int Activations() const { return m_activations; }

 private:
  POPUP_ANCHOR MenuAnchor(const POINT* point) const;

  int m_command;
  bool m_tinted;
  CSkinImage m_icons;
  CSkinImage m_tintedIcon;
  CSkinImage m_selection;
  int m_iconIndex = -1;
  bool m_byKey = false;
  bool m_pressed = false;
  int m_iconHeight = 0;
  int m_tintHue = -2;
  int m_activations = 0;
  CString m_popup;
};

}  // namespace XmlLayouts
