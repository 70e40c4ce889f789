// The text by which a weather source knows a city, for the source's location type.
#pragma once

#include <win/cstring.h>

class CFavoriteCity;
class CFastDB;

// Location types and their codes:
//   0 "%.3f|%.3f" latitude and longitude in degrees; 1, 2 the station code and the code of the
//   city's last airport; 3 the city's code number; 4 short country "|" code number; 5 short
//   country "|" short state "|" display name; 31 the five-digit city number (a custom city's
//   neighbour). Anything else, or no data: "".
// Types 1 to 4 read the given database, or the program's open cities database.
CString BuildCityCode(const CFavoriteCity* city, int locationType, const CFastDB* database = nullptr);
