// A request's forecast as the weather service stored it in the registry, read without going
// through the service's storage object.
#pragma once

#include "interfaces/IWeatherData.h"

class CQorComponent;

// The stored forecast of the request as a new WeatherData of the component, with a reference;
// null when nothing is stored or it does not load.
IWeatherData* LoadStoredForecast(CQorComponent& component, UINT32 requestId);
