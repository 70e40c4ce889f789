#include "addcity/add_city_command.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"
#include "interfaces/IWeatherSourceManager.h"
#include "localizer/localizer.h"

#include <win/message_box.h>

#include <memory>
#include <new>

namespace {

const UINT kTooManyCities = 62;
const UINT kSameCityTwice = 212;
const DWORD kViewsCityBits = 0x0000FF00;

void Tell(const CString& text, UINT icon) { MessageBoxW(nullptr, text, u"QOR Weather", icon); }

}  // namespace

CFavoriteCity* AddCityToFavorites(const CityChooser& choose) {
  CFavoritesList& favorites = GetFavoritesList();
  if (favorites.GetCount() >= MAX_FAVORITES) {
    Tell(LoadLocalizedString(kTooManyCities), MB_ICONEXCLAMATION);
    return nullptr;
  }
  std::unique_ptr<CFavoriteCity> city(new (std::nothrow) CFavoriteCity);
  if (!city || !choose || choose(*city) != IDOK) return nullptr;

  if (!GetWeatherGlobals().CreateObjectAs<IWeatherSourceManager>(u"WeatherSourceManager")) {
    Tell(LocalizeText(u"Weather component is unavailable. The city is not added."), MB_OK);
    return nullptr;
  }
  if (favorites.FindById(city->id)) {
    Tell(LoadLocalizedString(kSameCityTwice), MB_OK);
    return nullptr;
  }
  // A custom city is not in the database and keeps what the sheet gave it.
  FillCityFromDatabase(GetCitiesDatabase(), city->id, city.get());
  if (!SetDefaultSource(city.get())) {
    // Cities of the United States take the national weather service's source alone; without it
    // (or without a code for the city) nothing can be followed, and the user hears why.
    Tell(LocalizeText(lstrcmpiW(city->GetShortCountry(), u"US") == 0
                          ? u"Cities in the United States need the US National Weather Service source, which is not installed. The city is not added."
                          : u"The weather source has no code for this city. The city is not added."),
         MB_OK);
    return nullptr;
  }
  if (!city->SendRequests()) {
    Tell(LocalizeText(GetWeatherGlobals().GetWeatherServer() ? u"Send weather request failed. The city is not added."
                                                              : u"Weather component is unavailable. The city is not added."),
         MB_OK);
    return nullptr;
  }
  CFavoriteCity* added = city.release();
  favorites.Add(added);
  favorites.MoveToTop(favorites.GetCount() - 1);
  TrimFavorites();
  CClientConfig& config = GetClientConfig();
  // The Today item may have saved its views since this program read them: the city bits are
  // cleared in what is stored now.
  config.ReadViewSettings();
  config.m_dwViewsOptions &= ~kViewsCityBits;
  config.Save();
  NotifyToday();
  if (config.m_bUpdateOnAdd) added->UpdateWeather(FALSE);
  // Trimming never drops the first city, which the new one now is.
  return added;
}
