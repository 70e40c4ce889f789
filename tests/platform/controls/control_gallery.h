// A window of this test process holding one of each list and edit control in its states
// (normal, focused with a selection, disabled, read-only, digits only, drop-down, multi-line),
// laid out at 96 dpi and scaled to the device's dpi, with the dialog font of the device.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace qor::test {

class ControlGallery {
 public:
  enum Id {
    kEdit = 101,
    kFocusedEdit,
    kDisabledEdit,
    kReadOnlyEdit,
    kNumberEdit,
    kDropList,
    kDisabledDropList,
    kDropDown,
    kList,
    kMultiLine,
  };

  ControlGallery();
  ~ControlGallery();
  ControlGallery(const ControlGallery&) = delete;
  ControlGallery& operator=(const ControlGallery&) = delete;

  HWND Window() const { return window_; }
  HWND Control(Id id) const { return GetDlgItemOf(id); }
  // The centre of a control, on the screen.
  POINT Centre(Id id) const;
  // WM_COMMAND notifications (id, code) the window received since the last call.
  std::vector<std::pair<int, int>> TakeNotes();
  static int Scaled(int px96);

 private:
  HWND GetDlgItemOf(int id) const;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
};

// Dispatches this thread's messages until none came for `quietMs`.
void PumpUntilQuiet(int quietMs = 120, int mostMs = 5000);

}  // namespace qor::test
