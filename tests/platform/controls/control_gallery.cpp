/*
 * Builds a popup covering the work area that holds ten edit, combo and list controls, laid out in
 * 96-dpi units and scaled by the current device dpi, and records each WM_COMMAND it receives. The
 * constructor registers the class, creates the window and an 8-point font, creates the children
 * from a spec table, fills the lists, sets focus and a selection, and then empties the notes. The
 * notes vector is file-level and shared by every gallery; TakeNotes drains it. PumpUntilQuiet
 * dispatches this thread's messages so notifications reach GalleryProc.
 */
#include "control_gallery.h"

#include <win/controls.h>
#include <win/system_info.h>

#include <chrono>

namespace qor::test {
namespace {

// GalleryProc has no per-window state, so every gallery in the process writes here.
std::vector<std::pair<int, int>> notes;

LRESULT CALLBACK GalleryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stores (control id, notification code) and still lets default handling run.
  if (message == WM_COMMAND) notes.emplace_back(LOWORD(wParam), HIWORD(wParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Spec {
  int id;
  const WCHAR* cls;
  DWORD style;
  const WCHAR* text;
  // After scaling, right and bottom are handed to CreateWindowExW as width and height, not as
  // edges.
  RECT at;  // 96-dpi units: left, top, width, height
};

}  // namespace

// Integer division truncates: at 192 dpi 110 gives 220; at 131 dpi 3 gives 393 / 96 = 4.
int ControlGallery::Scaled(int px96) { return px96 * qor::device_settings::Current().dpiY / 96; }

ControlGallery::ControlGallery() {
  InitCommonControls();
  // Emptied before anything is created, so notes left by an earlier gallery never mix with this
  // one's.
  notes.clear();
  WNDCLASSW wc{};
  wc.lpfnWndProc = &GalleryProc;
  wc.lpszClassName = u"ControlGallery";
  // Win32 takes a system colour index plus one in place of a brush handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
  RegisterClassW(&wc);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  window_ = CreateWindowExW(0, u"ControlGallery", u"Gallery", WS_POPUP | WS_VISIBLE, work.left, work.top,
                            work.right - work.left, work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
  LOGFONTW lf{};
  // A negative height asks for the character height in pixels: at 96 dpi -(768 / 72) = -10; at 192
  // dpi 1536 / 72 truncates to 21.
  lf.lfHeight = -(8 * qor::device_settings::Current().dpiY / 72);
  lf.lfWeight = FW_NORMAL;
  const char16_t face[] = u"Tahoma";
  // The copy includes the terminating null; seven units fit in lfFaceName.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  font_ = CreateFontIndirectW(&lf);

  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  const Spec specs[] = {
      {kEdit, WC_EDIT, edit, u"London", {4, 4, 110, 20}},
      {kFocusedEdit, WC_EDIT, edit, u"Hamburg", {120, 4, 110, 20}},
      {kDisabledEdit, WC_EDIT, edit | WS_DISABLED, u"Disabled", {4, 28, 110, 20}},
      {kReadOnlyEdit, WC_EDIT, edit | ES_READONLY, u"Read-only", {120, 28, 110, 20}},
      {kNumberEdit, WC_EDIT, edit | ES_NUMBER, u"2026", {4, 52, 110, 20}},
      {kDropList, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_TABSTOP, u"", {120, 52, 110, 100}},
      {kDisabledDropList, WC_COMBOBOX, CBS_DROPDOWNLIST | WS_DISABLED, u"", {4, 76, 110, 100}},
      {kDropDown, WC_COMBOBOX, CBS_DROPDOWN | WS_TABSTOP, u"", {120, 76, 110, 100}},
      {kList, WC_LISTBOX, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, u"", {4, 100, 110, 64}},
      {kMultiLine, WC_EDIT, WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, u"First line\r\nsecond\r\nthird line", {120, 100, 110, 64}},
  };
  // Each control's id is passed as the HMENU argument, so GetDlgItemOf can find it through GWL_ID.
  for (const Spec& s : specs) {
    HWND control = CreateWindowExW(0, s.cls, s.text, WS_CHILD | WS_VISIBLE | s.style, Scaled(s.at.left), Scaled(s.at.top),
                                   Scaled(s.at.right), Scaled(s.at.bottom), window_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(s.id)), nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  for (Id id : {kDropList, kDisabledDropList}) {
    for (const WCHAR* unit : {u"knots", u"m/s", u"km/h", u"mph"})
      SendMessageW(Control(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    // Index 1 selects the second unit added, "m/s".
    SendMessageW(Control(id), CB_SETCURSEL, 1, 0);
  }
  for (const WCHAR* item : {u"report", u"summary"})
    SendMessageW(Control(kDropDown), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  // Index 1 selects "summary".
  SendMessageW(Control(kDropDown), CB_SETCURSEL, 1, 0);
  for (const WCHAR* city : {u"Athens", u"Berlin", u"Cairo", u"Dublin", u"Lisbon", u"Madrid", u"Oslo"})
    SendMessageW(Control(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(city));
  // Index 2 selects "Cairo".
  SendMessageW(Control(kList), LB_SETCURSEL, 2, 0);
  SetForegroundWindow(window_);
  SetFocus(Control(kFocusedEdit));
  // Selects characters 2 to 4 of "Hamburg", which is "mbu".
  SendMessageW(Control(kFocusedEdit), EM_SETSEL, 2, 5);
  // Filling, selecting and focusing may notify the window, so the notes are emptied again and
  // TakeNotes reports only what the test causes.
  notes.clear();
}

ControlGallery::~ControlGallery() {
  // The window and its children go first, so no control still holds font_ when it is deleted.
  DestroyWindow(window_);
  DeleteObject(font_);
}

// Walks the direct children in z-order and returns the first whose id matches, or nullptr when
// none does.
HWND ControlGallery::GetDlgItemOf(int id) const {
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetWindowLongW(child, GWL_ID) == id) return child;
  return nullptr;
}

POINT ControlGallery::Centre(Id id) const {
  RECT r{};
  GetWindowRect(Control(id), &r);
  // Screen coordinates; the halves truncate, so left 4 and right 115 give 59.
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Leaves an empty vector behind, so each notification is returned once.
std::vector<std::pair<int, int>> ControlGallery::TakeNotes() { return std::exchange(notes, {}); }

void PumpUntilQuiet(int quietMs, int mostMs) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  // Stops once quietMs pass with nothing dispatched, or mostMs after the start, whichever comes
  // first.
  while (Clock::now() - last < std::chrono::milliseconds(quietMs) && Clock::now() - start < std::chrono::milliseconds(mostMs)) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      last = Clock::now();
    } else {
      // Waits at most 10 ms for input, so the clocks are rechecked without a busy spin.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
}

}  // namespace qor::test
