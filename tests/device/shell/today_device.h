// A running device with the Today item: the weather service fed by a local forecast mirror,
// the screen program (headless), the shell with its Today screen, Tessoly.dll registered as a
// Today item with the built skins, and probes standing in for the weather and options programs.
#pragma once

#include "device_session.h"
#include "screen_session.h"
#include "test_http_server.h"

#include <memory>
#include <string>
#include <vector>

namespace qor::test {

class TodayDevice : public ScreenSession {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A device of that screen; call before anything starts.
  void UseScreen(int width, int height, int dpi);
  // The item's library, skins, program folder and Today Items key.
  void InstallItem();
  // Follows the city through the weather service (as the weather program does) and fetches it.
  void FollowCity(DWORD id, LPCWSTR name, LPCWSTR country, LONG bias, LONG daylightBias);
  // A device of that screen with Berlin followed and the shell showing its forecast: the item.
  HWND StartWithBerlin(int width, int height, int dpi);
  void SetViewsOptions(DWORD value);
  DWORD ReadSetting(LPCWSTR name);
  pid_t StartShell();
  // The item's window once the shell has made it (null after ten seconds).
  HWND WaitForItem();
  HWND TodayScreenWindow() const { return FindWindowW(u"Worker", nullptr); }
  // The item's pixels on the composed screen.
  Picture ItemPicture(HWND item);
  // The item's pixels once `ready` holds for them (or after ten seconds), and steady.
  Picture WaitForItemPicture(HWND item, const std::function<bool(const Picture&)>& ready);
  // Lines of the program probes ("Nimbra.exe AddCity", ...).
  std::vector<std::string> Launches();
  bool WaitForLaunch(const std::string& line);
  void SavePicture(const Picture& picture, const std::string& name);
  size_t ForecastFetches() const;
  // Holds the pen on the item at a point of it (item coordinates) through the screen until the
  // item's context menu opens, then lifts it: the menu's window, or null when none opened.
  HWND HoldForMenu(HWND item, int x, int y);
  // Taps the middle of a row of an open menu: rows of 20 device-independent pixels under a
  // one-pixel border, separators counted as rows of 7.
  void TapMenuRow(HWND menu, int rowsAbove, int separatorsAbove);
  // Chooses from the item's context menu as a person does: holds the pen on the city's row (near
  // the item's bottom, right of the icon column) until the menu opens, then presses the keys on
  // the Today screen, which the open menu takes (Up from nothing highlighted goes to the last
  // entry, Right opens a submenu with its first entry highlighted, separators and grayed entries
  // are skipped). True once the menu has closed.
  bool ChooseFromMenu(HWND item, const std::vector<UINT>& keys);
  // Waits (up to ten seconds) for the service to fetch more forecasts than `before`.
  bool WaitForFetchesAbove(size_t before) const;

  std::unique_ptr<TestHttpServer> server_;
  std::unique_ptr<CDeviceSession> service_;
  pid_t shell_ = 0;
  int dpi_ = 96;
};

inline constexpr DWORD kBerlin = 2950159;

// Whether any pixel of the picture has the colour.
bool HasColour(const Picture& picture, COLORREF colour);
Picture Crop(const Picture& picture, const RECT& rect);

}  // namespace qor::test
