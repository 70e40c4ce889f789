// A process-wide hook told each time a modal thing (dialog box, message box, popup menu,
// drop-down list) has been shown and is about to wait in its own loop. Tests use it to drive
// the modal thing from the same thread: the hook posts or sends the messages that close it.
#pragma once

#include <win/message_box.h>  // first: MessageBox is a macro there, so every user spells the kind alike
#include <win/types.h>

#include <functional>

namespace qor::ui {

enum class OpenedKind { Dialog, MessageBox, PopupMenu, DropDown };

struct Opened {
  OpenedKind kind;
  HWND window;
  HWND owner;
  HMENU menu;
};

using OpenedHook = std::function<void(const Opened&)>;

// Sets the hook for this process; an empty function removes it.
void SetOpenedHook(OpenedHook hook);
// Called by each modal thing once it is visible, on the thread that opened it, before its loop
// waits. Runs the hook if one is set.
void NotifyOpened(const Opened& what);

}  // namespace qor::ui
