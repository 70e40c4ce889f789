// The cities the globe shows: where they lie, what they are called and, for the bubble, their
// local time. The screen reads them through a small interface so that the favourites (the
// program's list) and a test's own list serve alike.
#pragma once

#include "com/com_ptr.h"
#include "interfaces/IWeatherData.h"

#include <win/cstring.h>
#include <win/types.h>

#include <memory>

namespace qor::globe {

struct GlobeCity {
  DWORD id = 0;
  LONG latitude = 0;   // minutes of arc, north positive
  LONG longitude = 0;  // minutes of arc, east positive
  DWORD countryId = 0;
  CString name;          // as shown (a favourite's label when it has one)
  CString shortCountry;  // "DE"
  CString country;       // "Germany"
  TIME_ZONE_INFORMATION zone{};
  bool hasZone = false;
  CComPtr<IWeatherData> forecast;  // the city's stored forecast, null when there is none
};

class IGlobeCities {
 public:
  virtual ~IGlobeCities() = default;
  virtual int Count() = 0;
  virtual bool Get(int index, GlobeCity& city) = 0;
};

// The program's favourites, read at each call.
std::unique_ptr<IGlobeCities> MakeFavouriteCities();

// Local time of the city now (the device's UTC through the city's zone; UTC without one).
SYSTEMTIME CityLocalTime(const GlobeCity& city);

}  // namespace qor::globe
