// Running a dialog modally: the owner disabled, the dialog's own message loop, the owner back.
#pragma once

#include "dialog_template.h"

#include <win/open_hook.h>

namespace qor::dialogs {

// The top-level window a child window lies in (the window itself when it is top-level).
HWND TopLevelOf(HWND window);

// -1 when the dialog cannot be made. The owner is disabled once the dialog is made, or before
// it with `disableOwnerFirst` (so that the dialog may enable it again while it starts).
INT_PTR RunModal(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param,
                 qor::ui::OpenedKind kind, bool disableOwnerFirst = false);

}  // namespace qor::dialogs
