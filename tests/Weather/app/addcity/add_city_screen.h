// The weather program on a running device with its Add City sheet open, driven as a user drives
// it through the screen program: taps on controls, tabs, rows and drop-down entries, typed
// letters, soft keys and the task bar's Done button. The program's windows are found through
// the device's shared window table (class, order and title).
#pragma once

#include "nimbra_device.h"

#include "citydb/fast_db.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qor::test {

class AddCityScreen : public NimbraDevice {
 protected:
  void TearDown() override;

  // Starts the program for "AddCity" on a screen of that size and waits for the sheet.
  HWND StartSheet(int width, int height, int dpi, bool withDatabase = true);
  // The service, the screen and the program folder (with the source for US cities), before the
  // program starts.
  bool PrepareDevice(int width, int height, int dpi, bool withDatabase = true);
  // The device's GPS reports a fix near Bergen (60.39 N, 5.32 E) from its settings.
  static bool SetGpsFixNearBergen();
  // The device's GPS reports a fix there (degrees as text) from its settings.
  static bool SetGpsFix(const char16_t* latitude, const char16_t* longitude);
  // Waits for a top-level window with that title, shown and quiet.
  HWND WaitForTopWindow(LPCWSTR title);
  // Waits until no top-level window has that title (a dialog closed).
  bool WaitGone(LPCWSTR title);

  // The nth child of that class, from the top left to the bottom right.
  static HWND ChildOf(HWND parent, const char16_t* className, int nth = 0);
  // A control of the page in front.
  HWND Control(const char16_t* className, int nth = 0) const;

  // Taps the middle of a window, or a point in it.
  bool TapAt(HWND window, int dx = -1, int dy = -1);
  // Taps a page's tab along the bottom of the sheet.
  bool TapTab(int index);
  // Scrolls a list by taps on its scroll bar's arrows until the row shows, then taps it.
  bool TapRow(HWND list, int row);
  // Holds the pen on a visible row until the program's gesture recogniser has answered.
  bool HoldRow(HWND list, int row);
  // Taps a drop list open and taps the entry `steps` below the one it shows (above for fewer than
  // 0); false when that entry is not in the opened list.
  bool ChooseFromDropList(HWND combo, int steps);
  // Types letters, digits and spaces on the keyboard.
  bool Type(const std::string& text);
  // Presses and releases a soft key (1 left, 2 right) once a window holds the foreground: the
  // keys go to the foreground window, which is briefly none while a window closes.
  bool SoftKey(int key);
  // Waits until the window in front shows its soft-key bar (one of the platform's), so that a
  // soft key pressed then reaches its buttons; false when it never does.
  static bool SoftKeyBarInFront();
  // The task bar's Done button (OK of a full-screen dialog).
  bool TapDone();

  static std::u16string Text(HWND window);
  // A list's row height, from another process (where its rectangles cannot be asked for): the
  // fewest pixels a scroll takes to move the list's top down by one row; 0 for a list with no
  // rows to scroll. Leaves the list at its top.
  static int ListRowHeight(HWND list);
  // The favourites the program stored.
  static std::vector<DWORD> Favourites();
  // The generated database's city of that name in that country.
  DWORD CityId(LPCWSTR name, LPCWSTR shortCountry) const;
  // Where a record with that identifier stands in an index, from `first` on; -1 when it is not there.
  int PositionIn(DWORD index, DWORD idOffset, DWORD id, DWORD first = 0, DWORD count = ~0u) const;
  // Where a city stands among the names that begin with `typed` (By Name's rows); -1 when not there.
  int RowAmongNamesTyped(LPCWSTR typed, DWORD city) const;
  // The pixels of a box that are dark (text).
  static int DarkPixels(const Picture& shot, int left, int top, int right, int bottom);
  int S(int v96) const { return v96 * dpi_ / 96; }
  // The screen, kept under that name, compared with the pinned hash (a failure names the file);
  // taken again for a while when it differs (a caret blinks, data arrives).
  Picture ExpectShot(const std::string& name, uint64_t pinned);

  CCitiesDB database_;
  std::function<void()> beforeStart_;  // once the database is open, before the program starts
  pid_t nimbra_ = 0;
  HWND sheet_ = nullptr;
  int width_ = 0, height_ = 0, dpi_ = 96;
};

}  // namespace qor::test
