// What a command line asks of the weather program: the start mode, the city and day to select,
// whether it runs in a phone's panel and whether the window starts hidden.
#pragma once

#include <win/types.h>

enum LAUNCH_MODE : INT32 {
  LAUNCH_NORMAL = 0,
  LAUNCH_ADD_CITY = 1,
  LAUNCH_CONFIGURE = 2,
  LAUNCH_MEETING = 3,
  LAUNCH_TIME = 4,
  LAUNCH_TRIPS = 5,
  LAUNCH_FLIGHT_SEARCH = 6,
  LAUNCH_GAME = 7,
  LAUNCH_DEFAULT_CITY = 8,
};

struct LAUNCH_REQUEST {
  INT32 mode = LAUNCH_NORMAL;
  DWORD meeting = 0;
  INT32 selectCityId = -1;
  INT32 selectDay = -1;
  bool panel = false;
  bool noShow = false;  // "-noshow" anywhere, any case
};

// "AddCity" and "Configure" are whole and case-sensitive; "meeting <n>", "Time", "FlightSearch",
// "Trips", "Game", "DozePanel" and "DefaultCity" ignore case; "Select <city> <day>" needs both
// numbers.
LAUNCH_REQUEST ParseLaunchCommandLine(LPCWSTR commandLine);

// True when the mode shows the weather page (and so builds the layout engine and the dialogs).
bool LaunchShowsWeatherPage(INT32 mode);
