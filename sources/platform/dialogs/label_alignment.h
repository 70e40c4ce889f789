// Text labels put on their fields' baselines once a dialog has its controls and fonts.
#pragma once

#include <win/window.h>

namespace qor::dialogs {

// Moves each text label that sits on the same row as an edit or combo box to its right down so
// its text shares the field's baseline (never up, never by a whole line).
void AlignLabelsWithFields(HWND dialog);

}  // namespace qor::dialogs
