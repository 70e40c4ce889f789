// Message boxes as the device's processes share them: the answers a test scripted and the log
// of every box shown, drawn or not.
#pragma once

#include <win/message_box.h>

#include <optional>

namespace qor::dialogs {

// The next scripted answer for a box of style `type`, taken off the queue; none when nothing is
// scripted, when the device was not staged for tests (scripted answers are a test's hook), or
// when the answer is none of the box's buttons (it is then dropped, and said).
std::optional<int> TakeScriptedAnswer(UINT type);
// The answer of the style's default button.
int DefaultAnswer(UINT type);
// Adds the box to the device's log and to the debug output.
void LogMessageBox(LPCWSTR caption, LPCWSTR text, int answer);

}  // namespace qor::dialogs
