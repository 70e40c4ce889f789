/*
 * Opens the program's screens. Each opener makes the next dialog object with a non-throwing new
 * and pushes it by name over the current screen; the other functions forward to helpers.
 * RegisterScreens puts in, or takes out, the creators that the layout engine calls by name.
 */
#include "screens/screen_openers.h"

#include "addcity/add_city_sheet.h"
#include "screens/city_dialog.h"
#include "screens/city_name_plugin.h"
#include "screens/details_dialog.h"
#include "screens/lock_screen_plugin.h"
#include "screens/screen_services.h"
#include "screens/sources_dialog.h"

#include "component/program_links.h"
#include "handset/dialog_helpers.h"
#include "factories.h"
#include "globe_dialogs.h"

using namespace XmlLayouts;

IDialogObject* NewDetailsDialog(IDialogManager* manager, int cityIndex, int day) {
  auto* details = new (std::nothrow) CWeatherDetailsDialog(manager, ScreenServices().providerLogos);
  // An allocation failure gives null; the object is returned without a reference taken.
  if (!details) return nullptr;
  details->SetCity(cityIndex);
  details->SetDay(day);
  return details;
}

void OpenCityScreen(IDialogManager* manager) {
  if (!manager) return;
  // The smart pointer holds the object across OpenDialog and drops its reference on leaving the
  // scope.
  const CComPtr<CCityDialog> city(new (std::nothrow) CCityDialog);
  if (city) manager->OpenDialog(u"City", DIALOG_PUSH_COVER, city.Get());
}

void OpenSourcesScreen(IDialogManager* manager, CFavoriteCity* city) {
  if (!manager || !city) return;
  const CComPtr<CWeatherSourcesDialog> sources(new (std::nothrow) CWeatherSourcesDialog(city));
  if (sources) manager->OpenDialog(u"WeatherSources", DIALOG_PUSH_COVER, sources.Get());
}
void OpenGlobeScreen(IDialogManager* manager, DWORD cityId) { qor::globe::OpenGlobe(manager, cityId); }
void AddCity() { AddCityThroughSheet(ScreenServices().mainWindow); }
void LaunchOptions() { LaunchOptionsProgram(); }
void ShowHelpTopic(LPCWSTR topic) { ShowHelp(topic); }

void RegisterScreens(bool on) {
  if (!on) {
    // A null creator removes the name.
    RegisterPluginCreator(u"CityName", nullptr);
    RegisterPluginCreator(u"Weather", nullptr);
    RegisterDialogObjectCreator(u"City", nullptr);
    qor::globe::RegisterGlobeScreens(false);
    return;
  }
  // Each call of a creator makes a new object.
  RegisterPluginCreator(u"CityName", [] { return static_cast<IDialogPlugin*>(new CCityNamePlugin); });
  RegisterPluginCreator(u"Weather", [] { return static_cast<IDialogPlugin*>(new CWeatherLockScreenPlugin); });
  RegisterDialogObjectCreator(u"City", [] { return static_cast<IDialogObject*>(new CCityDialog); });
  qor::globe::RegisterGlobeScreens(true);
}
