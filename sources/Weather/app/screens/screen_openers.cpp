#include "screens/screen_openers.h"

#include "component/program_links.h"
#include "device/dialog_helpers.h"

IDialogObject* NewDetailsDialog(IDialogManager*, int, int) { return nullptr; }
void OpenCityScreen(IDialogManager*) {}
void OpenSourcesScreen(IDialogManager*, CFavoriteCity*) {}
void OpenGlobeScreen(IDialogManager*, DWORD) {}
void AddCity() {}
void LaunchOptions() { LaunchOptionsProgram(); }
void ShowHelpTopic(LPCWSTR topic) { ShowHelp(topic); }
