// The sample dialog of fixtures/sample_dialog.qrc, run modally over an owner: what the user left
// in it, and a message that asks it which control has the focus.
#pragma once

#include <windows.h>

#include <string>

namespace sample_dialog {

inline constexpr int kTemplate = 210;
inline constexpr int kCity = 401, kCode = 402, kMetric = 403, kImperial = 404, kToday = 405, kSource = 406;
// Sent to the dialog: answers the control that has the focus.
inline constexpr UINT kAskFocus = WM_APP + 1;

struct Result {
  INT_PTR ended = 0;
  std::u16string city;
  std::u16string code;
  bool metric = false;
  bool today = false;
  int source = -1;
};

// The dialog over `owner`, from the resources of the calling program; its choices in `result`.
INT_PTR Run(HWND owner, Result* result);

}  // namespace sample_dialog
