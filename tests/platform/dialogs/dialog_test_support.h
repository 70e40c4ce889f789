// The sample dialog of fixtures/dialogs.qrc and a dialog procedure that records what it sees.
#pragma once

#include "temp_device.h"

#include <win/open_hook.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace dialog_test {

inline constexpr int kSampleDialog = 200;
inline constexpr int kName = 301, kMetric = 302, kImperial = 303, kSound = 304, kHidden = 305, kGrey = 306,
                     kNumber = 307;

struct Recorder {
  std::vector<int> commands;  // ids of WM_COMMANDs that are clicks or choices (code 0), in order
  LPARAM initParam = 0;
  HWND initFocus = nullptr;
  bool focusFirst = true;      // what WM_INITDIALOG returns
  bool endOnCommand = true;    // IDOK and IDCANCEL end the dialog with their id
  int endDuringInit = 0;       // nonzero: EndDialog with this from WM_INITDIALOG
  bool hidden = false;         // the dialog was hidden (WM_SHOWWINDOW FALSE)
  HWND frontWhenHidden = nullptr;  // the device's window in front at that moment
};

inline Recorder*& CurrentRecorder() {
  static Recorder* recorder = nullptr;
  return recorder;
}

inline INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Recorder* r = CurrentRecorder();
  if (!r) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      r->initParam = lParam;
      r->initFocus = reinterpret_cast<HWND>(wParam);
      if (r->endDuringInit) EndDialog(dialog, r->endDuringInit);
      return r->focusFirst ? TRUE : FALSE;
    case WM_SHOWWINDOW:
      if (!wParam) {
        r->hidden = true;
        r->frontWhenHidden = GetForegroundWindow();
      }
      return FALSE;
    case WM_COMMAND:
      // An edit's focus and change notices are not commands the keys gave.
      if (HIWORD(wParam) == BN_CLICKED) r->commands.push_back(LOWORD(wParam));
      if (r->endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// A shown top-level window to own dialogs and message boxes.
inline HWND MakeOwner() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"DialogOwner";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"DialogOwner", u"Owner", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
}

class DialogTest : public qor::test::DeviceTest {
 protected:
  DialogTest() { CurrentRecorder() = &recorder_; }
  ~DialogTest() override {
    qor::ui::SetOpenedHook({});
    CurrentRecorder() = nullptr;
  }

  HWND MakeSample(HWND parent = nullptr, LPARAM param = 0) {
    return CreateDialogParamW(nullptr, MAKEINTRESOURCE(kSampleDialog), parent, &RecordingProc, param);
  }

  Recorder recorder_;
};

}  // namespace dialog_test
