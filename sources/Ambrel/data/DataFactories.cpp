// The objects behind CreateWeatherData and CreateWeatherInfo.
#include "data/WeatherData.h"
#include "data/WeatherInfo.h"
#include "objects/ObjectFactories.h"

IWeatherData* qor::ambrel::NewWeatherData() { return new CWeatherData(); }

IWeatherInfo* qor::ambrel::NewWeatherInfo() { return new CWeatherInfo(); }
