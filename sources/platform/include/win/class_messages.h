// What a window class's private messages carry, declared by the program that registers the class.
// The platform knows its own messages (the system's, the controls', the Today screen's); the
// private ranges, WM_USER to 0x7FFF and WM_APP to 0xBFFF, belong to each class, and only the
// class knows which of its messages point into the sender's memory. Such a message never reaches
// the class's windows from another process: sent, it is answered 0 as not delivered; posted, it
// is dropped. A private message the class does not declare carries plain numbers and crosses
// processes as it is.
#pragma once

#include <win/types.h>

// wParam, lParam or both point into the sender's memory.
#define CMK_POINTERS 1
// lParam points into the sender's memory when it is not 0 (wParam is a number).
#define CMK_POINTER_UNLESS_ZERO 2

typedef struct tagCLASSMESSAGEKIND {
  UINT message;
  UINT kind;  // CMK_*
} CLASSMESSAGEKIND;

// Declares the kinds of messages of the class registered under `className` in this process,
// added to what it declared before; called once the class is registered. FALSE with the last
// error ERROR_CLASS_DOES_NOT_EXIST, or ERROR_INVALID_PARAMETER for a message outside the private
// ranges or an unknown kind (nothing is declared then).
BOOL DeclareClassMessages(LPCWSTR className, const CLASSMESSAGEKIND* kinds, UINT count);
