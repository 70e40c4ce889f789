/*
 * Adapts the program's favourites list to the globe's city interface and gives a city's current
 * local time.
 */
#include "globe_cities.h"

#include "cities/favorites_list.h"
#include "time/time_helpers.h"

namespace qor::globe {
namespace {

class CFavouriteCities : public IGlobeCities {
 public:
  int Count() override { return GetFavoritesList().GetCount(); }
  // The list is read anew on each call, so an index that was valid at Count may be out of range
  // later; Get then returns false before writing anything into city.
  bool Get(int index, GlobeCity& city) override {
    CFavoritesList& favourites = GetFavoritesList();
    if (index < 0 || index >= favourites.GetCount()) return false;
    CFavoriteCity* favourite = favourites.GetAt(index);
    if (!favourite) return false;
    city.id = favourite->id;
    city.latitude = favourite->Latitude;
    city.longitude = favourite->Longitude;
    city.countryId = favourite->CountryID;
    city.name = favourite->GetDisplayName();
    city.shortCountry = favourite->ShortCountry;
    city.country = favourite->Country;
    city.zone = favourite->Timezone;
    // Favourites always carry a time zone, so CityLocalTime converts through it for them.
    city.hasZone = true;
    city.forecast = favourite->GetWeatherData(0);
    return true;
  }
};

}  // namespace

std::unique_ptr<IGlobeCities> MakeFavouriteCities() { return std::make_unique<CFavouriteCities>(); }

SYSTEMTIME CityLocalTime(const GlobeCity& city) {
  SYSTEMTIME utc;
  GetSystemTime(&utc);
  // Without a zone, the device's UTC is returned unchanged.
  return city.hasZone ? UtcToZoneLocalTime(city.zone, utc) : utc;
}

}  // namespace qor::globe
