// The objects behind CreateWeatherSource and CreateWeatherSourceManager.
#include "objects/ObjectFactories.h"
#include "weathersources/WeatherSource.h"
#include "weathersources/WeatherSourceManager.h"

// A new source has id 0, no name or file, and an unknown code type until its setters run.
IWeatherSource* qor::ambrel::NewWeatherSource() { return new CWeatherSource(); }

// Its constructor has already read the list from the registry.
IWeatherSourceManager* qor::ambrel::NewWeatherSourceManager() { return new CWeatherSourceManager(); }
