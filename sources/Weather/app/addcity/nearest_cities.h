// The database cities nearest to a GPS fix: every city sorted by distance from the fix, of which
// the by-GPS page shows the first ten rows.
#pragma once

#include "addcity/city_distance.h"
#include "addcity/city_rows.h"

#define NEAREST_CITY_ROWS 10

class CNearestCities : public CCityRecordRows {
 public:
  using CCityRecordRows::CCityRecordRows;

  // Makes the fix the process's distance reference and sorts every city from it; returns the
  // number of cities sorted.
  DWORD SortFrom(ARC_POINT fix);
};

// The reference point of a fix in degrees: whole minutes of arc, fractions cut.
ARC_POINT ArcPointFromDegrees(double latitude, double longitude);
