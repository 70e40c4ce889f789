// MessageBox for processes without a screen (the service, the receiver program): the box is
// logged and answered at once, with the next answer a test has scripted for the device or else
// with the default button of its style.
//
// Scripted answers and the log live in the device's run folder, so a test can answer the boxes
// of a program it starts and read back what that program asked.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
#define MessageBox MessageBoxW

namespace qor::ui {

// Queues answers for the next message boxes of the device (any process), first in first out.
void ScriptMessageBoxAnswers(const std::vector<int>& answers);
// One line per box shown on the device so far: "<caption>|<text>|<answer>" in UTF-8.
std::vector<std::string> MessageBoxLog();

}  // namespace qor::ui
