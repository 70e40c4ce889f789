/*
 * Supplies the options dialog as a plain controls dialog object.
 */
#include "globe_screen_plugin.h"

#include "dialog_with_controls.h"

namespace qor::globe {

IDialogObject* MakeOptionsDialog() { return new XmlLayouts::CDialogWithControls; }

}  // namespace qor::globe
