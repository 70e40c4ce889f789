// Message boxes as the device's processes share them: the answers a test scripted and the log
// of every box shown, drawn or not.
#pragma once

#include <win/message_box.h>

#include <optional>

namespace qor::dialogs {

// The next scripted answer, taken off the queue; none when nothing is scripted.
std::optional<int> TakeScriptedAnswer();
// The answer of the style's default button.
int DefaultAnswer(UINT type);
// Adds the box to the device's log and to the debug output.
void LogMessageBox(LPCWSTR caption, LPCWSTR text, int answer);

}  // namespace qor::dialogs
