// A program showing one common control filling the work area, for the screen tests of the
// controls. It notes what the control tells it in "<device root>/<name>.input", one line each.
// Usage: control_demo list <name> [noheader]   a list view of 100,000 owner-data rows
//        control_demo tree <name>              a folder tree (WM_APP+1 notes where its labels lie)
#include "demo_notes.h"

#include <win/device.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace qor::test::demo {
namespace {
// The name given on the command line; each note goes to a file named after it, so SetNoteName has
// to run before the first Note.
std::string noteName;
}  // namespace

void SetNoteName(const std::string& name) { noteName = name; }

void Note(const std::string& line) {
  // The file is reopened in append mode for every line, so notes from earlier runs under the same
  // name stay, and each line is written out when `out` closes at the end of the call.
  std::ofstream out(qor::device::Root() / (noteName + ".input"), std::ios::app);
  out << line << "\n";
}

}  // namespace qor::test::demo

namespace {

using qor::test::demo::Note;
// The owner-data list stores no items itself; it asks for the text of each cell it shows through
// LVN_GETDISPINFOW.
constexpr int kRows = 100000;
// Set once by main before the message loop starts; WindowProc reads them to choose how WM_NOTIFY
// and WM_APP+1 are handled.
HWND control = nullptr;
bool tree = false;

// Handles list-view notifications; each one is written as a note line, such as "click 7" or "key
// 40".
LRESULT OnListNotify(const NMHDR* header, LPARAM lParam) {
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      Note("ask " + std::to_string(info->item.iItem));
      char text[32];
      // Text comes from the row index alone: row 42 gives "City 00042" in the first column and
      // "Q42" in the second, and row 12345 gives "City 12345" and "Q345".
      if (info->item.iSubItem == 0) std::snprintf(text, sizeof text, "City %05d", info->item.iItem);
      else std::snprintf(text, sizeof text, "Q%d", info->item.iItem % 1000);
      // Widening byte by byte works here because the snprintf output is plain ASCII.
      std::u16string wide(text, text + std::strlen(text));
      // lstrcpynW cuts the text to cchTextMax characters, counting the terminator.
      lstrcpynW(info->item.pszText, wide.c_str(), info->item.cchTextMax);
      return 0;
    }
    case NM_CLICK: Note("click " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem)); return 0;
    case NM_DBLCLK: Note("dblclk " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem)); return 0;
    case LVN_KEYDOWN: Note("key " + std::to_string(reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey)); return 0;
    case NM_RECOGNIZEGESTURE: {
      // Only the first three rows have a menu.
      const DWORD row = reinterpret_cast<const NMRGINFO*>(lParam)->dwItemSpec;
      // The hold is noted for every row, including the rows that get no menu.
      Note("hold " + std::to_string(row));
      return row < 3 ? 0 : 1;
    }
    case GN_CONTEXTMENU: Note("menu " + std::to_string(reinterpret_cast<const NMRGINFO*>(lParam)->dwItemSpec)); return 0;
    default: return 0;
  }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      if (tree) return qor::test::demo::OnTreeNotify(reinterpret_cast<const NMHDR*>(lParam), lParam);
      return OnListNotify(reinterpret_cast<const NMHDR*>(lParam), lParam);
    // In list mode this message is accepted and ignored.
    case WM_APP + 1:
      if (tree) qor::test::demo::NoteTreeRects(control);
      return 0;
    // Posting the quit makes GetMessageW return 0, so closing the window ends main's loop with
    // exit code 0.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND MakeList(HWND parent, const RECT& client, bool header) {
  DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
  if (!header) style |= LVS_NOCOLUMNHEADER;
  HWND list = CreateWindowExW(0, WC_LISTVIEW, u"", style, 0, 0, client.right, client.bottom, parent,
                              reinterpret_cast<HMENU>(1192), nullptr, nullptr);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  const int dpi = GetDeviceCaps(nullptr, LOGPIXELSX);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  // The Code column gets 60 pixels scaled by dpi, and City takes the rest: with a 240-pixel client
  // at 96 dpi, that is 180 and 60.
  column.cx = client.right - 60 * dpi / 96;
  column.pszText = const_cast<LPWSTR>(u"City");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  column.cx = 60 * dpi / 96;
  column.pszText = const_cast<LPWSTR>(u"Code");
  SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
  ListView_SetItemCount(list, kRows);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  // Bad usage exits with code 2 before any window is made.
  if (argc < 3 || (std::strcmp(argv[1], "list") != 0 && std::strcmp(argv[1], "tree") != 0)) {
    std::fprintf(stderr, "usage: control_demo list|tree <name> [noheader]\n");
    return 2;
  }
  tree = std::strcmp(argv[1], "tree") == 0;
  const std::string name = argv[2];
  qor::test::demo::SetNoteName(name);
  // A header is shown unless the third argument is exactly "noheader"; any other extra argument is
  // ignored.
  const bool header = !(argc > 3 && std::strcmp(argv[3], "noheader") == 0);
  InitCommonControls();
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = u"ControlDemo";
  RegisterClassW(&wc);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const std::u16string title(name.begin(), name.end());
  HWND top = CreateWindowExW(0, u"ControlDemo", title.c_str(), 0, work.left, work.top, work.right - work.left,
                             work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
  if (!top) return 1;
  RECT client{};
  GetClientRect(top, &client);
  control = tree ? qor::test::demo::MakeTree(top, client) : MakeList(top, client, header);
  ShowWindow(top, SW_SHOW);
  SetForegroundWindow(top);
  // Focus goes to the control so that key presses reach it and come back as LVN_KEYDOWN notes.
  SetFocus(control);
  UpdateWindow(top);
  MSG msg;
  // The loop stops on WM_QUIT (0) and also on error (-1).
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
