// The edit control: its text, font and edit limits.
#include "control_base.h"

namespace qor::controls {
namespace {

// In this procedure, the limit and the selection are only stored and answered back.
struct EditState : ControlState {
  DWORD limit = 30000;
  DWORD selStart = 0;
  DWORD selEnd = 0;
};

ControlState* MakeEdit() { return new EditState; }

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<EditState>(hwnd);
  switch (message) {
    case EM_LIMITTEXT:
      // A zero limit stands for the largest allowed, 0x7FFFFFFE.
      if (s) s->limit = wParam ? static_cast<DWORD>(wParam) : 0x7FFFFFFE;
      return 0;
    // Without state, the limit query answers 0.
    case EM_GETLIMITTEXT: return s ? s->limit : 0;
    case EM_SETSEL:
      if (s) {
        s->selStart = static_cast<DWORD>(wParam);
        s->selEnd = static_cast<DWORD>(lParam);
      }
      return 0;
    case EM_GETSEL:
      if (!s) return 0;
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s->selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = s->selEnd;
      // Both positions are packed into one LRESULT, each cut to 16 bits; the full values go
      // through the DWORD pointers.
      return MAKELRESULT(s->selStart, s->selEnd);
    case EM_SETREADONLY: {
      DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      // Only the ES_READONLY style bit is switched, and the answer is 1 in every case.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      return 1;
    }
    case WM_SETTEXT: {
      LRESULT done = ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
      // EN_CHANGE is sent only when the default handling reports that the text was set.
      if (done) NotifyParent(hwnd, EN_CHANGE);
      return done;
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
  }
}

}  // namespace qor::controls
