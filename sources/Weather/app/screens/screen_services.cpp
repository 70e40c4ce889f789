/*
 * Keeps the program-wide screen services and the stack of transition rectangles as function-local
 * statics made on first use, and chooses where a city's forecast comes from.
 */
#include "screens/screen_services.h"

#include "cities/favorite_city.h"

SCREEN_SERVICES& ScreenServices() {
  static SCREEN_SERVICES services;
  return services;
}

std::vector<RECT>& TransitionRectStack() {
  static std::vector<RECT> stack;
  return stack;
}

CComPtr<IWeatherData> ForecastOf(CFavoriteCity* city) {
  if (!city) return nullptr;
  if (ScreenServices().forecast) return CComPtr<IWeatherData>(ScreenServices().forecast(city));
  return city->GetWeatherData(0);
}
