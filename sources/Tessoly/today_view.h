// The one object behind the Today item's window: its fonts, colours, images, layout, per-city
// day tables, selection and timers; it paints the followed cities' forecasts in one of five
// view modes and answers the Today screen's keys and taps.
#pragma once

#include "day_table.h"
#include "dib_ops.h"
#include "dib_bitmap.h"
#include "sliced_bitmap.h"
#include "today_skins.h"

#include <win/cstring.h>
#include <windows.h>

#include <map>
#include <memory>
#include <vector>

class CFavoriteCity;
class CFavoritesList;

enum TodayViewMode { VIEW_NORMAL = 0, VIEW_WIDE = 1, VIEW_NARROW = 2, VIEW_MULTILINE = 3, VIEW_DETAILED = 4 };
enum TodayTimeView { TIME_NONE = 0, TIME_LEFT = 1, TIME_TOP = 2 };
enum TodayHeader { HEADER_TABS = 0, HEADER_SELECTED_CITY = 1, HEADER_NONE = 2 };

// Timers of the item window.
enum : UINT_PTR { TIMER_SHRINK = 201, TIMER_ANIMATION = 202, TIMER_CLOCK = 203, TIMER_IMAGES = 700, TIMER_BINDING = 701 };

// What a render drew, element by element, in item coordinates: a text's box is where its
// letters go (measured, aligned in the rectangle it was given), a picture's box where its cell
// paints. Column is the day column (0...), 100 + the day part in the detailed upper band, -2 for
// the clock's date, -1 for the time, the header, the Today icon and messages.
enum TodayBoxKind { BOX_TEXT, BOX_PICTURE };
struct TODAY_BOX {
  TodayBoxKind kind;
  int column;
  RECT rect;
  CString text;
  bool cut;  // shortened with "..." to fit
};

// a on high-resolution screens, b on 320 x 320 screens, c on every other.
int ScreenMetric(int a, int b, int c);

class CTodayView {
 public:
  CTodayView(HINSTANCE instance, HWND window, int iconResource, bool embedded, bool tabs, int containerIndent);
  ~CTodayView();
  CTodayView(const CTodayView&) = delete;
  CTodayView& operator=(const CTodayView&) = delete;

  // State, layout and timers.
  void Layout();
  void LoadImages();
  void Reload(bool favouritesChanged);
  void OnTimer(UINT_PTR id);
  DayTable* GetDayTable(int cityIndex);
  void ClearDayTables();
  int ItemWidth() const;
  int HeaderHeight() const;
  int ClockWidth() const;
  int IconColumnWidth() const;
  int VisibleRows() const;
  int RowCity(int row) const;
  int CurrentCity() const;
  // Day 0 of the first row's city merged into a new object (the caller releases it); null
  // without favourites or a table.
  IWeatherInfo* GetCityInfo();
  int ItemHeight() const { return m_itemHeight; }

  // Painting. While the item can't be seen (its window or a parent hidden) nothing is drawn:
  // a repaint, a reload or a new locale waits for the next paint, which the item gets when it
  // is shown again.
  bool IsShown() const;
  void Paint(HDC dc, bool forced);
  void RepaintNow();
  void Render();
  // A service notice or a settings change (WM_USER+5): reload and repaint.
  void ReloadAndRepaint(bool favouritesChanged);
  // WM_SETTINGCHANGE: the locale may have changed, and the day names with it; the Today
  // screen's colours are read again with the theme's (WM_SYSCOLORCHANGE), never at a render.
  void OnSettingChange();
  void OnThemeChange();

  // Selection, keys and taps.
  void OnReceivedSelection(UINT key);
  BOOL OnUserNavigation(UINT key);
  void OnAction();
  void OnPress(POINT point);
  void OnTap(POINT point);
  void OnLostSelection();
  // The shell's tap-and-hold recogniser at a point of the item window: GN_CONTEXTMENU or 0.
  DWORD RecognizeGesture(POINT point) const;
  int RowAt(POINT point) const;
  int DayAt(POINT point, int& day) const;
  int HeaderTabAt(POINT point) const;
  void SelectCity(int index);

  // The context menu at a point of the item window, and its commands.
  void ShowMenu(POINT point);
  HMENU BuildMenu(POINT point);
  void RunCommand(UINT command, POINT point);
  // The city a menu at that point concerns: the row's, else the header tab's; -1 for none.
  int MenuCity(POINT point) const;
  POINT MenuPoint() const { return m_menuPoint; }

  // Shell container queries: the forecast range and a day's icon of the current city.
  bool GetForecastRange(int& first, int& last);
  bool CopyDayIcon(BYTE* buffer, int day, int iconSize, INT32& dayTemperature, INT32& nightTemperature);
  bool ShowDay(int day);

  HWND Window() const { return m_window; }
  bool IsSelected() const { return m_selected; }
  bool IsHeaderFocused() const { return m_headerFocused; }
  int SelectedRow() const { return m_selectedRow; }
  int SelectedDay() const { return m_selectedDay; }
  int DayColumns() const { return m_dayColumns; }
  int ColumnWidth() const { return m_columnWidth; }
  int MinColumnWidth() const { return m_minColumnWidth; }
  bool IsDownloading() const { return m_downloading; }
  // The boxes of the last render.
  const std::vector<TODAY_BOX>& DrawnBoxes() const { return m_boxes; }
  // The off-screen image the last render made, which the window is copied from.
  HDC ImageDC() const { return m_memory.DC(); }
  CFavoritesList& Favorites();
  // The view of this process, or null.
  static CTodayView* Current();

 private:
  friend class CTodayPainter;
  int ViewMode() const;
  int TimeView() const;
  bool IsAnalogueClock() const;
  bool HeaderAtBottom() const;
  bool IsIconDrawn() const;
  bool IsMultiline() const { return ViewMode() == VIEW_MULTILINE; }
  void CheckAnimationTimer();
  void CreateFonts();
  void ReadColours();
  void UpdateSinkState();
  void PaintTodayIcon(bool toScreen);
  void PaintHeader(bool imagePass, int left, int top, int right, int bottom);
  void PaintRows(bool imagePass, int left, int top, int right, int bottom);
  void PaintRow(bool imagePass, RECT rect, int row, bool odd);
  void PaintClock(bool imagePass, HDC dc, const RECT& rect, const CFavoriteCity& city);
  void PaintDayColumns(bool imagePass, RECT rect, DayTable& table, bool highlighted);
  void PaintDetailed(bool imagePass, RECT rect, DayTable& table);
  void MarkSelection(const RECT& rect);
  // Draws a text in the rectangle (through the ellipsis drawer when `ellipsis`) and keeps its box.
  void PlaceText(HDC dc, LPCWSTR text, const RECT& rect, UINT format, int column, bool ellipsis = false);
  void Band(HDC dc, const CString& text, int left, int top, int height, int column);
  int IconLeft(int columnLeft) const;
  // Where a day's icon and texts begin in Normal and Narrow: as one block in the middle of the
  // day's column, so that the room between days lies between them and not inside a day.
  int DayBlockLeft(int columnLeft) const;
  // Draws a cell of an icon set at (x, y) and keeps the box it paints.
  void PlaceCell(const CSlicedBitmap& image, int cell, int x, int y, int column, bool doubled = false);
  // Widths the layout makes room for: a text in a font; the widest short day name; the widest
  // temperature of the rows' forecasts (two digits at least), or pair of them as Wide and the
  // day parts show them.
  int TextWidth(HFONT font, LPCWSTR text) const;
  HFONT TwinOf(HFONT font) const;
  int WidestDayName() const;
  int WidestTemperature(bool pair) const;
  // The clock column's width for its texts (the time in bold and the short date, or the time
  // alone), 0 with no clock.
  int ClockNeed(bool timeOnly) const;
  // The edges of the header's city tabs across [left, right): count + 1 of them. The current
  // city's tab is as wide as its name needs in bold (past the Today icon where the icon covers
  // the first tab), at least an equal share; the others share what is left.
  std::vector<int> TabEdges(int left, int right) const;
  bool IconOverHeader() const;
  // Where the weather icons paint, relative to a cell's corner (the cell when not loaded).
  RECT IconInk(const CSlicedBitmap& image, int size) const;
  bool AllImagesPresent() const;
  void RemoveCity(int index);

  HINSTANCE m_instance;
  int m_iconResource;
  CSlicedBitmap m_partIcons;
  CSlicedBitmap m_weatherIcons;
  int m_weatherIconsSize = 0;
  CSlicedBitmap m_todayIcon;
  COLORREF m_lineColour = 0, m_textColour = 0, m_selectedTextColour = 0, m_selectionColour = 0;
  int m_dayColumns = 0, m_minColumnWidth = 0, m_columnWidth = 0;
  int m_dayBlockWidth = 0;  // a day's icon and texts side by side (Normal, Narrow); 0 in other modes
  int m_partColumns = 0, m_partMinWidth = 0, m_partColumnWidth = 0;
  int m_iconSize = 0, m_itemHeight = 0, m_animationFrame = 0;
  // What the clock column took beyond its base width for its texts.
  int m_clockGrowth = 0;
  // Where the weather and day-part icons paint in their cells (their whole cells until loaded).
  RECT m_weatherInk{}, m_partInk{};
  std::vector<TODAY_BOX> m_boxes;
  std::map<DWORD, std::unique_ptr<DayTable>> m_dayTables;
  HWND m_window;
  HFONT m_normalFont = nullptr, m_boldFont = nullptr, m_smallFont = nullptr;
  // The same fonts at the other resolution of the screen's shape (96 dpi beside 192 dpi), so a
  // text takes the same room, scaled, on both: the layout shows the same days on either.
  HFONT m_twinNormal = nullptr, m_twinBold = nullptr, m_twinSmall = nullptr;
  bool m_downloading = false;
  bool m_wasDownloading = false;
  bool m_menuShown = false;
  CDibBitmap m_dib;
  CMemoryDC m_memory;
  bool m_embedded, m_tabs;
  int m_containerIndent;
  RECT m_lastWindowRect{};
  int m_lastScroll = -1;
  bool m_selected = false, m_headerFocused = true;
  int m_selectedRow = -1, m_selectedDay = 0;
  int m_faceX = 0, m_faceY = 0;
  CSlicedBitmap m_clockFace, m_hourHand, m_minuteHand;
  SKIN_RECORD m_skin;
  RECT m_selectionRect{};
  int m_imageRetries = -1;
  SYSTEMTIME m_clockReference{};
  POINT m_menuPoint{};
  // What waits for the item to be shown.
  bool m_reloadPending = false, m_favouritesPending = false, m_renderPending = false;
};

// The hands' turns in whole degrees for a time, the images' own quarter turn included.
int HourHandAngle(const SYSTEMTIME& time);
int MinuteHandAngle(const SYSTEMTIME& time);
