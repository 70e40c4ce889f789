// How one screen opens another: each opener makes the next screen's dialog object and pushes
// its layout over the current one. Screens that this program does not have yet open nothing.
#pragma once

#include <win/types.h>

struct IDialogManager;
struct IDialogObject;
class CFavoriteCity;

// The details screen's dialog object for a favourite and a day (a new object, no reference
// taken); null when it can't be made.
IDialogObject* NewDetailsDialog(IDialogManager* manager, int cityIndex, int day);
void OpenCityScreen(IDialogManager* manager);
void OpenSourcesScreen(IDialogManager* manager, CFavoriteCity* city);
void OpenGlobeScreen(IDialogManager* manager, DWORD cityId);
// The Add City sheet over the main window; a chosen city becomes the first favourite.
void AddCity();
void LaunchOptions();
void ShowHelpTopic(LPCWSTR topic);
// The program's own plugins ("CityName", "Weather", "Globe") and the City and Globe dialogs made
// by the layout engine's factory by name; off takes them away again.
void RegisterScreens(bool on);
