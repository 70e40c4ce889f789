// What the screens reach of the running program: its main window, its caches and the stack of
// rectangles that zoom transitions start from. The module fills them in at start; every one may
// be absent (null, empty) in a program or test that did not make it.
#pragma once

#include "com/com_ptr.h"

#include <win/types.h>

#include <functional>
#include <vector>

class CCurrentWeatherCache;
class CString;
class CFavoriteCity;
struct IWeatherData;
class CWeatherProviderLogosCache;
struct IDialogObject;

struct SCREEN_SERVICES {
  HWND mainWindow = nullptr;
  CCurrentWeatherCache* currentWeather = nullptr;
  CWeatherProviderLogosCache* providerLogos = nullptr;
  IDialogObject* mainDialog = nullptr;  // the Weather page the program started with
  bool panelMode = false;
  // Where the screens take a city's forecast from; empty: the service's stored data of the
  // city's chosen source.
  std::function<IWeatherData*(CFavoriteCity*)> forecast;
  // Lets the user type the code a weather source knows a city by; TRUE when confirmed. Empty:
  // the program's city-code dialog.
  std::function<BOOL(CString& code)> editCityCode;
};

SCREEN_SERVICES& ScreenServices();

// The city's forecast as the screens show it, with a reference; null when there is none.
CComPtr<IWeatherData> ForecastOf(CFavoriteCity* city);

// Where a tapped row was, so that the screen it opens zooms out of it and back into it.
std::vector<RECT>& TransitionRectStack();
