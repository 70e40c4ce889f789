// Windows that SHInitDialog sized to the work area, so that they follow it when the input panel
// comes and goes.
#pragma once

#include <win/types.h>

namespace qor::shell {

// The work area a window sized by SHInitDialog takes: below the task bar; above the input panel
// too unless `wholeScreen`.
RECT AreaFor(bool wholeScreen);
void MarkSized(HWND window, bool wholeScreen);
// False for a window that was not sized; `wholeScreen` as marked.
bool IsSized(HWND window, bool* wholeScreen);

}  // namespace qor::shell
