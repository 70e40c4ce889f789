// A tab or start button: an icon cell of a skin strip, a label, and a command sent to the dialog
// when it is activated.
#pragma once

#include "smart_dialog_plugin.h"

namespace XmlLayouts {

class CLauncherPlugin : public CSmartDialogPlugin {
 public:
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
  HRESULT ReadAttributes() override;
  // The strip cell drawn for a paint as selected or not.
  int GetIconCell(bool selected) const;

 private:
  CSkinImage m_icons;
  int m_iconHeight = 0;
  int m_iconsPerImage = 1;
  int m_imageId = -1;
  CString m_label;
  int m_command = 0;
  RECT m_iconRect{0, 0, 0, 0};
  RECT m_textRect{0, 0, 0, 0};
  CSkinImage m_tabSelection;
};

}  // namespace XmlLayouts
