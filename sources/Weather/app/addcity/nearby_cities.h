// The database cities offered as neighbours of a custom city: those of its state (or, without
// a state, of its country); the ten nearest when the city has a position, all of them by name
// when it has none.
#pragma once

#include "addcity/city_rows.h"

class CQorCity;

#define MAX_NEARBY_CITIES 10

class CNearbyCities : public CCityRecordRows {
 public:
  using CCityRecordRows::CCityRecordRows;

  // Collects and orders the candidates; also sets the process's distance reference to the
  // city's position (a western longitude counted eastwards from 180 degrees). Returns the row count.
  DWORD Collect(const CQorCity& city);
};
