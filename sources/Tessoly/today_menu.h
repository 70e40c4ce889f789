// The context menu's command identifiers; the ranges of 100 carry a value in their offset.
#pragma once

#include <windows.h>

enum : UINT {
  TODAY_CMD_REFRESH_ALL = 10000,
  TODAY_CMD_REFRESH = 10001,
  TODAY_CMD_RUN = 10002,
  TODAY_CMD_ADD_CITY = 10003,
  TODAY_CMD_REMOVE = 10004,
  TODAY_CMD_DETAILS = 10005,
  TODAY_CMD_TODAY_ICON = 10006,
  TODAY_CMD_OPTIONS = 10008,
  TODAY_CMD_CITIES = 10100,
  TODAY_CMD_VIEW_MODE = 10200,
  TODAY_CMD_SKIN = 10300,
  TODAY_CMD_HEADER = 10400,
  TODAY_CMD_TIME_VIEW = 10500,
  TODAY_CMD_CLOCK = 10600,  // 10600 analogue, 10601 digital
  TODAY_CMD_SOURCES = 10700,
  TODAY_CMD_HEADER_PLACE = 10800,
  TODAY_CMD_NUMBER = 10900,
};

// Shows the popup menu at a screen point for the owner and returns the chosen command, 0 when
// none was chosen.
UINT TrackItemMenu(HMENU menu, POINT screenPoint, HWND owner);
