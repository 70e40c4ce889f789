// A request's forecast as the weather service stored it in the registry, read without going
// through the service's storage object.
#pragma once

#include "interfaces/IWeatherData.h"

class CQorComponent;
class CFavoritesList;

// The stored forecast of the request as a new WeatherData of the component, with a reference;
// null when nothing is stored or it does not load.
IWeatherData* LoadStoredForecast(CQorComponent& component, UINT32 requestId);

// Puts the stored forecast of each favourite's chosen source into the process's WeatherStorage
// where that request has none yet, so that the first page drawn shows the forecasts at once
// instead of waiting for the service to send them again. A forecast the service has already
// sent is kept. Returns how many forecasts were put.
int PutStoredForecasts(CQorComponent& component, CFavoritesList& favourites);
