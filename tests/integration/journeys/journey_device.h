// A device staged as `make run` stages it (tools/stage-device.sh: the libraries, programs, skins,
// city database, Setup.xml and the installer step) and started as `make run` starts it: the
// service host, the headless screen, the shell with the Today item, the local forecast and
// observation server, the local layer server, the weather program's set-up step and the weather
// program. Journeys drive it through the screen program's control socket as a person would and
// look at what the screen shows and what the device stored.
#pragma once

#include "add_city_screen.h"

#include <windows.h>

#include <sys/types.h>

#include <string>
#include <vector>

namespace qor::test {

struct JourneyOptions {
  int width = 480, height = 640, dpi = 192;
  // Cities of Setup.xml as "CC:Name" (country code, name); the staged file names Berlin.
  std::vector<std::string> setupCities;
  // Minutes between an observation's time and the moment it is served.
  int observationAge = 20;
  bool startNimbra = true;
};

class JourneyDevice : public AddCityScreen {
 protected:
  void TearDown() override;

  // Stages and starts the device; false (with a failure recorded) when a part did not come up.
  bool StartStaged(const JourneyOptions& options = JourneyOptions());
  // Starts the weather program with that command line and waits for its main window.
  HWND StartProgram(const std::string& commandLine = "");
  HWND ProgramWindow() const;
  // The Today item's window (the shell's), null when there is none.
  HWND TodayItem() const;

  // Waits (up to `ms`) until `done` holds; the device's programs act in their own time.
  static bool WaitUntil(const std::function<bool()>& done, int ms = 30000);
  // The top-level window in front, and its title.
  static HWND Front();
  static std::u16string TitleOf(HWND window);
  // The city identifiers of the favourites in their order, and the requests the service keeps
  // (request id -> "<source>:<code>").
  static std::vector<DWORD> StoredFavourites();
  static std::vector<std::pair<DWORD, std::u16string>> StoredRequests();
  // The request id stored with a favourite for its chosen source (0 for none).
  static DWORD FavouriteRequest(DWORD cityId);
  // Whether the service stored a forecast for the favourite's request.
  static bool HasForecast(DWORD cityId);
  static DWORD Setting(LPCWSTR name, DWORD missing = 0xFFFFFFFF);
  static void WriteSetting(LPCWSTR name, DWORD value);
  static void WriteText(LPCWSTR name, const std::u16string& text);
  // Lines the local observation server wrote, one per observation served: "<path> <observation
  // time>", the time as the document gave it ("yyyymmdd hhmm", UTC).
  std::vector<std::string> ObservationRequests() const;
  // The screen, quiet, kept as pictures/journey_<name>.png.
  Picture Look(const std::string& name);
  // The screen once `ready` holds for it (or after thirty seconds).
  Picture LookWhen(const std::string& name, const std::function<bool(const Picture&)>& ready);

  std::string observationLog_;
  std::vector<pid_t> started_;
};

// Count of pixels of the rectangle whose colour is within `tolerance` of `colour` per channel.
int CountColour(const Picture& picture, const RECT& rect, COLORREF colour, int tolerance = 8);
// Whether a rectangle of the picture is of one colour (an empty block).
bool IsFlat(const Picture& picture, const RECT& rect);

}  // namespace qor::test
