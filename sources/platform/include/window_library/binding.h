// How a window of this library finds its object: the object is bound to the window by a
// window property; while a window or dialog is being made, its object waits on the making
// thread until the window's first message binds it.
#pragma once

#include <windows.h>

namespace window_library {

// What kind of window the waiting object expects, so that no other window takes it.
enum class PendingKind { Window, Dialog, Sheet };

// Called just before the window, dialog or sheet is made, on the thread that makes it.
void SetPendingObject(void* object, PendingKind kind);
// The waiting object of that kind, taken once; null when none waits.
void* TakePendingObject(PendingKind kind);

void BindObject(HWND hwnd, void* object);
void* BoundObject(HWND hwnd);
void UnbindObject(HWND hwnd);

// Whether a dialog procedure's answer to the message is its return value (WM_INITDIALOG and
// the colour messages) rather than DWLP_MSGRESULT.
bool DialogAnswersDirectly(UINT message);

}  // namespace window_library
