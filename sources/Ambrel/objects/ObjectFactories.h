// Constructors of the library's objects behind the Create exports. Each returns a new object
// with a reference count of 0 and may throw (std::bad_alloc, CQorException); the exports turn
// any failure into null so that nothing is thrown across the library boundary. The part that
// implements an object defines its factory.
#pragma once

#include "interfaces/IWeatherData.h"
#include "interfaces/IWeatherInfo.h"
#include "interfaces/IWeatherProvider.h"
#include "interfaces/IWeatherServer.h"
#include "interfaces/IWeatherSource.h"
#include "interfaces/IWeatherSourceManager.h"
#include "interfaces/IWeatherStorage.h"

namespace qor::ambrel {

IWeatherData* NewWeatherData();
IWeatherInfo* NewWeatherInfo();
IWeatherServer* NewWeatherServer();
IWeatherSource* NewWeatherSource();
IWeatherProvider* NewWeatherProvider();
// The singletons: built once per process (and again for a new device) by the exports.
IWeatherStorage* NewWeatherStorage();
IWeatherSourceManager* NewWeatherSourceManager();

}  // namespace qor::ambrel
