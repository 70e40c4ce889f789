// globedemo: the globe screen in a host window on the running device, from the weather program's
// staged folder (its layouts and the globe's skins), with five cities followed and the weather
// layers of an image server when one is named, so that a person can drag, spin, zoom and tap it.
// Usage: globedemo [<image server url>] (with QOR_DEVICE_ROOT naming a device whose screen runs).
#include "dialog_manager.h"
#include "globe_dialogs.h"
#include "globe_screen_plugin.h"
#include "lock_screen_window.h"
#include "sample_dialog.h"

#include "caches/current_weather_cache.h"
#include "caches/weather_planes_cache.h"
#include "config/app_path.h"
#include "config/client_config.h"

#include <win/registry.h>

#include <cstdio>
#include <string>

namespace {

using qor::globe::GlobeCity;

// Serves a fixed table of five cities; Count must stay equal to the table's size, because Get
// rejects any index outside 0 to 4.
class CDemoCities : public qor::globe::IGlobeCities {
 public:
  int Count() override { return 5; }
  bool Get(int index, GlobeCity& city) override {
    // Latitude and longitude are in minutes of arc (degrees times 60 plus minutes), with south and
    // west negative: Nairobi's -(1 * 60 + 17) is -77.
    static const struct { const char16_t* name; const char16_t* country; int lat, lon; } kCities[5] = {
        {u"Berlin", u"de", 52 * 60 + 31, 13 * 60 + 24}, {u"Nairobi", u"ke", -(1 * 60 + 17), 36 * 60 + 49},
        {u"Tokyo", u"jp", 35 * 60 + 41, 139 * 60 + 41}, {u"New York", u"us", 40 * 60 + 43, -(74 * 60)},
        {u"Sydney", u"au", -(33 * 60 + 52), 151 * 60 + 13}};
    if (index < 0 || index >= 5) return false;
    // Starts from a default-constructed city, so fields this table does not set keep no values
    // from the caller's object.
    city = GlobeCity{};
    // Identifiers run from 1 to 5 (index + 1), so none of them is 0.
    city.id = static_cast<DWORD>(index + 1);
    city.name = kCities[index].name;
    city.shortCountry = kCities[index].country;
    city.latitude = kCities[index].lat;
    city.longitude = kCities[index].lon;
    return true;
  }
};

void UseImageServer(const std::string& url) {
  HKEY key = nullptr;
  // Creates the key, or opens it when it exists; if that fails, the image server stays unset and
  // the call returns without reporting anything.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, QOR_WEATHER_APP_KEY, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
  // Each byte of the URL becomes one UTF-16 unit, so an ASCII URL passes through unchanged.
  const std::u16string wide(url.begin(), url.end());
  // The size in bytes includes the terminating null: an 8-character URL stores 18 bytes.
  RegSetValueExW(key, IMAGE_SERVER_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                 static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  ForceConnectionAnswer();
}

}  // namespace

int main(int argc, char** argv) {
  GetAppPath(u"\\Program Files\\Qor Weather\\");
  layoutdemo::InstallEngine();
  CClientConfig& config = GetClientConfig();
  // The assignments below come after Load, so they replace whatever the stored configuration held
  // for these options.
  config.Load();
  config.m_dwGlobeCitiesOptions = 1;
  config.m_dwGlobeOptions = GLOBE_OPTION_NIGHT;
  if (argc > 1) {
    UseImageServer(argv[1]);
    // The sky option is turned on only together with an image server.
    config.m_dwGlobeOptions |= GLOBE_OPTION_SKY;
  }
  qor::globe::RegisterGlobeScreens(true);

  XmlLayouts::CDialogManager* manager = nullptr;
  if (XmlLayouts::CreateDialogManager(&manager) != S_OK) return 1;
  int exitCode = 0;
  {
    // The dialog and window live in this block, so both are destroyed before the manager is
    // released and the globe screens are unregistered below.
    CComPtr<qor::globe::CGlobeDialog> dialog(new qor::globe::CGlobeDialog(1));
    XmlLayouts::CWindowGuard<XmlLayouts::CLockScreenWindow> window;
    window.SetDialogManager(manager, dialog.Get());
    if (!window.Create(u"Globe")) {
      std::fprintf(stderr, "globedemo: the window could not be made (%u)\n", static_cast<unsigned>(GetLastError()));
      return 1;
    }
    if (!manager->OpenDialog(u"Globe", DIALOG_PUSH_CLEAR, dialog.Get())) {
      std::fprintf(stderr, "globedemo: the Globe layout did not open (is the weather program staged?)\n");
      return 1;
    }
    // Current may give null, and then the demo cities are not set.
    if (qor::globe::CBaseGlobeScreenPlugin* globe = qor::globe::CBaseGlobeScreenPlugin::Current())
      globe->SetCities(std::make_unique<CDemoCities>());
    std::printf("globedemo: window 0x%x shows the globe\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(window.GetHwnd())));
    std::fflush(stdout);
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; the loop ends on either.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    exitCode = static_cast<int>(message.wParam);
  }
  manager->Release();
  qor::globe::RegisterGlobeScreens(false);
  layoutdemo::RemoveEngine();
  return exitCode;
}
