// The dialog's scroll bar: a thin white track at the window's right edge with a brighter thumb
// for the visible part of the content. Nothing is drawn while a screen transition runs.
#pragma once

#include "smart_dialog_plugin.h"

namespace XmlLayouts {

class CWthScrollBarPlugin : public CSmartDialogPlugin {
 public:
  explicit CWthScrollBarPlugin(bool vertical) : CSmartDialogPlugin(SELECTION_NONE), m_vertical(vertical) {}
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;

 private:
  bool m_vertical;
};

}  // namespace XmlLayouts
