// The list view's own record and the pieces its message handlers share: geometry, row text,
// state changes with their notifications, and scrolling.
#pragma once

#include "control_base.h"
#include "item_views.h"

#include <win/list_view.h>
#include <win/painting.h>
#include <win/window_rects.h>

#include <string>
#include <vector>

namespace qor::controls::list_view {

struct Column {
  std::u16string text;
  int width = 0;
  int format = LVCFMT_LEFT;
};

// A row the control keeps (without LVS_OWNERDATA). Texts by column; `callback` marks the
// columns whose text the parent gives through LVN_GETDISPINFO.
struct Row {
  std::vector<std::u16string> texts;
  std::vector<bool> callback;
  int image = 0;
  LPARAM param = 0;
};

// No colour set: the theme's colour is used.
constexpr COLORREF kThemeColour = 0xFFFFFFFFu;

struct State : ControlState {
  std::vector<Column> columns;
  std::vector<Row> rows;           // empty with owner data
  std::vector<UINT> rowStates;     // LVIS_* of every row, in both modes
  DWORD extendedStyle = 0;
  bool ownerData = false;  // LVS_OWNERDATA, which is fixed when the control is made
  int lineHeight = 0;  // of the font; 0 until measured
  int top = 0;                     // first row shown
  int selectionMark = -1;
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  COLORREF background = kThemeColour;
  COLORREF textColour = kThemeColour;
  // Pen: the row under the pen since it went down, where it went down, and the last tap for
  // double taps.
  bool penDown = false;
  bool dragStarted = false;
  POINT penStart{};
  DWORD lastTapTime = 0;
  POINT lastTap{};
  int lastTapRow = -1;

};

State* StateFor(HWND hwnd);
DWORD Style(HWND hwnd);
int RowCount(const State& s);

// ---- geometry (list_view_layout.cpp) ---------------------------------------------------------
int HeaderHeight(HWND hwnd);
int RowHeight(HWND hwnd, const State& s);
// Rows that fit whole below the header (at least 1).
int RowsPerPage(HWND hwnd, const State& s);
RECT RowRect(HWND hwnd, const State& s, int row);  // the whole row's strip, in client points
int ColumnLeft(const State& s, int column);
// Row under a client point, with LVHT_* flags; -1 when none.
int HitTest(HWND hwnd, const State& s, POINT point, UINT* flags, int* column);

// ---- scrolling (list_view_layout.cpp) --------------------------------------------------------
// Makes `top` the first row shown (kept within range), moves the picture and updates the scroll
// bar.
void ScrollTo(HWND hwnd, State& s, int top);
void EnsureVisible(HWND hwnd, State& s, int row);
void UpdateScrollBar(HWND hwnd, const State& s);
LRESULT OnVScroll(HWND hwnd, State& s, WPARAM wParam);
void InvalidateRow(HWND hwnd, const State& s, int row);

// ---- row data (list_view_items.cpp) ----------------------------------------------------------
// The text of a row's column: the kept text, or the parent's answer to LVN_GETDISPINFO.
// `parent`, when given, is where the control's notifications go (a paint asks for many texts).
std::u16string RowText(HWND hwnd, const State& s, int row, int column, const NotifyTarget* parent = nullptr);
// The same into `text`, whose room is kept (a paint asks for every cell on the screen).
void RowText(HWND hwnd, const State& s, int row, int column, const NotifyTarget* parent, std::u16string* text);
int RowImage(HWND hwnd, const State& s, int row);
LRESULT OnItemMessage(HWND hwnd, State& s, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);

// ---- state changes (list_view_selection.cpp) -------------------------------------------------
// Changes the state bits in `mask` of one row (or every row for -1) to `state`, keeping a single
// selection and a single focused row, with LVN_ITEMCHANGING/CHANGED and a redraw of the rows
// that changed. False when the parent refused or the row does not exist.
bool SetRowState(HWND hwnd, State& s, int row, UINT state, UINT mask);
// Selects and focuses `row` alone (the user's choice), scrolled into view.
void SelectRow(HWND hwnd, State& s, int row);
int NextRow(const State& s, int start, UINT flags);
int SelectedCount(const State& s);
// Sends an NMLISTVIEW notification.
LRESULT NotifyRow(HWND hwnd, UINT code, int row, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                  POINT point = {});

// ---- drawing and input (list_view_paint.cpp, list_view_input.cpp) ----------------------------
void Paint(HWND hwnd, State& s, HDC dc, const RECT& area);
LRESULT OnKeyDown(HWND hwnd, State& s, WPARAM key, LPARAM lParam);
LRESULT OnPen(HWND hwnd, State& s, UINT message, LPARAM lParam);

}  // namespace qor::controls::list_view
