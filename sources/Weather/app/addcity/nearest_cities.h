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

// The database city nearest to a point (the first of equals in the cities table), null when the
// database has none: the country, state and zone of a place are taken to be those of the city
// nearest to it.
const BYTE* NearestCity(const CFastDB* database, ARC_POINT point);
