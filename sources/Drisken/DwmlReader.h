// Reads the NDFD service's DWML answer: the periods of its first three-hourly time layout and
// the values of every parameter given on that layout.
#pragma once

#include "NdfdTables.h"

#include <win/types.h>

#include <vector>

enum class DwmlResult {
  kRead,        // periods read
  kNotDwml,     // no XML or no "dwml" element (status 2)
  kNoForecast,  // no three-hourly layout, no periods or no "parameters" (the fetch fails)
};

struct DWML_FORECAST {
  std::vector<NDFD_PERIOD> periods;
  // Unit flags: bits 0-3 temperature unit, bits 8-11 wind-speed unit.
  UINT32 units = 0;
};

// Parses `text` in place (it must be zero-terminated and is changed).
DwmlResult ReadDwml(char* text, DWML_FORECAST* forecast);
