// Which database cities are nearest to a point: the distance is the larger of the latitude and
// longitude differences in minutes of arc (the longitude difference wrapping at 180 degrees),
// which ranks neighbours well enough for a short list and needs no trigonometry.
#pragma once

#include <win/types.h>

struct ARC_POINT {
  LONG latitude = 0;   // minutes of arc, north positive
  LONG longitude = 0;  // minutes of arc, east positive
};

// The process's reference point: the last GPS fix, or the custom city whose neighbours are
// being offered.
void SetDistanceReference(ARC_POINT point);
ARC_POINT GetDistanceReference();

// The distance of a city record (table 0) from a point.
LONG ArcDistance(const BYTE* city, ARC_POINT from);
// Ascending order by distance from the reference point; equal distances compare equal.
int CompareByDistance(const BYTE* a, const BYTE* b);
// Sorts city records nearest first from the point; cities at the same distance keep their order.
void SortByDistance(const BYTE** records, DWORD count, ARC_POINT from);

// A position shown as unsigned degrees and minutes with its hemisphere.
struct DEGREES_MINUTES {
  UINT degrees = 0;
  UINT minutes = 0;
  bool negative = false;  // south or west
};
// From degrees as a GPS fix gives them (minutes cut, not rounded).
DEGREES_MINUTES SplitDegrees(double degrees);
// From signed minutes of arc as a city stores them.
DEGREES_MINUTES SplitArcMinutes(LONG minutes);
