/*
 * Two dialog objects for the globe: the globe screen and its options dialog. Both answer the
 * layout's named queries through GetString or GetInt and react to events in OnEvent, reading and
 * writing the globe settings in the client configuration. Each uses, through Layers(), the layers
 * object it was given, else the global one. The options dialog loads its control values from the
 * configuration when it comes to the top, applies check boxes at once in OnActivate, and writes
 * the list and layer choices back when closed. OpenGlobe, MakeOptionsDialog and
 * RegisterGlobeScreens create the dialogs and register or remove the layout's creators.
 */
#include "globe_dialogs.h"

#include "globe_scene.h"
#include "globe_screen_plugin.h"

#include "IDialogManager.h"
#include "config/client_config.h"
#include "handset/dialog_helpers.h"
#include "factories.h"
#include "forecast/weather_texts.h"
#include "localizer/localizer.h"

#include <win/text.h>

#include <cstdio>

namespace qor::globe {
namespace {

constexpr UINT kHelpMessage = 0x53;  // WM_HELP
constexpr LPCWSTR kHelpTopic = u"map_screen";

// Null on either side compares unequal; otherwise case is ignored.
bool Same(LPCWSTR a, LPCWSTR b) { return a && b && _wcsicmp(a, b) == 0; }

HRESULT Answer(BSTR* value, LPCWSTR text) {
  *value = SysAllocString(text);
  // A failed allocation leaves the value null and reports E_OUTOFMEMORY.
  return *value ? S_OK : E_OUTOFMEMORY;
}

LPCWSTR YesNo(bool yes) { return yes ? u"Yes" : u"No"; }

bool SkyOn() { return (GetClientConfig().m_dwGlobeOptions & GLOBE_OPTION_SKY) != 0; }

bool IsHelpRequest(int code, const void* record) {
  return code == DIALOG_EVENT_WINDOW_MESSAGE && record &&
         static_cast<const DIALOG_WINDOW_MESSAGE*>(record)->message == kHelpMessage;
}

void RefreshDialog(const DIALOG_OBJECT_INFO* info) {
  if (info && info->manager) info->manager->Invalidate(FALSE);
}

}  // namespace

// ---- the globe's screen -----------------------------------------------------------------------

CGlobeDialog::CGlobeDialog(DWORD startCityId, IGlobeWeatherLayers* layers) : m_layers(layers) {
  // The start city is kept among the dialog's control values under "StartupCityID".
  Values().SetInt(u"StartupCityID", startCityId);
}

// The layers object passed at construction is used when there is one; otherwise the global one is.
IGlobeWeatherLayers& CGlobeDialog::Layers() { return m_layers ? *m_layers : GetGlobeWeatherLayers(); }

HRESULT CGlobeDialog::GetString(LPCWSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  // The answer is "Yes" only when the sky is on and a weather layer kind other than 0 is current;
  // in every other case it is an empty string, not "No".
  if (Same(name, u"NeedAnimationButtons")) return Answer(value, SkyOn() && Layers().CurrentKind() != 0 ? u"Yes" : u"");
  if (Same(name, u"WeatherAnimation")) {
    // Empty while the sky is off, no layer is shown or a layer is downloading; otherwise the
    // stored choice, which is on when none is stored.
    if (!SkyOn() || Layers().CurrentKind() == 0 || Layers().IsBusy()) return Answer(value, u"");
    UINT animation = 1;
    if (Values().GetInt(u"WeatherAnimation", &animation) != S_OK) animation = 1;
    return Answer(value, YesNo(animation != 0));
  }
  if (Same(name, u"ShowSky")) return Answer(value, YesNo(SkyOn()));
  if (Same(name, u"DownloadStatus")) {
    DWORD received = 0, total = 0;
    Layers().GetProgress(received, total);
    // Totals under one kilobyte show a plain loading text. Otherwise both counts are shown in
    // whole kilobytes, so 524288 of 2097152 bytes reads "512 of 2048 KB"; the translated text
    // serves as the format and so must keep its two %u.
    if (total < 1024) return Answer(value, GetLocalizer().Translate(u"Loading..."));
    WCHAR text[64];
    swprintf(text, 64, GetLocalizer().Translate(u"%u of %u KB"), static_cast<unsigned>(received >> 10),
             static_cast<unsigned>(total >> 10));
    return Answer(value, text);
  }
  if (Same(name, u"WeatherLayerDownloading")) return Answer(value, YesNo(Layers().IsBusy()));
  if (Same(name, u"SkyLayerName")) {
    const int kind = Layers().CurrentKind();
    // A kind outside the layer table gives S_FALSE with a null value.
    if (kind < 0 || kind >= kLayerCount) return S_FALSE;
    return Answer(value, GetLocalizer().Translate(LayerInfo(kind).name));
  }
  return CDialogWithControls::GetString(name, value);
}

HRESULT CGlobeDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // Commands 300 and 301 turn the animation choice on and off.
  if (code == DIALOG_EVENT_COMMAND && (parameter == 300 || parameter == 301)) {
    Values().SetInt(u"WeatherAnimation", parameter == 300 ? 1 : 0);
    return S_OK;
  }
  if (code == DIALOG_EVENT_COMMAND && parameter == IDOK) {  // Back, the left soft key
    if (info && info->manager) info->manager->CloseDialog();
    return S_OK;
  }
  if (IsHelpRequest(code, record)) {
    ShowHelp(kHelpTopic);
    return S_OK;
  }
  // Recorded only; nothing here reads it.
  if (code == DIALOG_EVENT_TOP) m_optionBit3 = (GetClientConfig().m_dwGlobeOptions & 0x8) != 0;
  const HRESULT hr = CDialogWithControls::OnEvent(info, code, parameter, record);
  // A command of the globe's menu reaches this screen alone (the menu is a pop-up over it): the
  // globe answers it (its options dialogs, levelling).
  if (code == DIALOG_EVENT_COMMAND && hr != S_OK)
    if (CBaseGlobeScreenPlugin* globe = CBaseGlobeScreenPlugin::Current()) return globe->OnEvent(code, parameter, record);
  const bool lifecycle = code == DIALOG_EVENT_TOP || code == DIALOG_EVENT_CLOSED || code == DIALOG_EVENT_ACTIVE_AGAIN ||
                         code == DIALOG_EVENT_COVERED || code == DIALOG_EVENT_WINDOW_ACTIVATED;
  // Lifecycle events that the base class handled are reported as S_FALSE instead of S_OK; every
  // other result passes through unchanged.
  return lifecycle && hr == S_OK ? S_FALSE : hr;
}

// ---- the options dialog -------------------------------------------------------------------------

CGlobeOptionsDialog::CGlobeOptionsDialog(DWORD surfaceHeight, IGlobeWeatherLayers* layers)
    : m_layers(layers), m_surfaceHeight(surfaceHeight) {}

IGlobeWeatherLayers& CGlobeOptionsDialog::Layers() { return m_layers ? *m_layers : GetGlobeWeatherLayers(); }

HRESULT CGlobeOptionsDialog::OnActivate(const DIALOG_OBJECT_INFO* info, const POINT*) {
  CClientConfig& config = GetClientConfig();
  // Without info the item is -1, and nothing changes.
  const int item = info ? info->id : -1;
  // The check box flips its own control value; the setting follows at once.
  switch (item) {
    // Each check box inverts the setting's current bit, so the configuration, not the control
    // value, decides the new state.
    case 0: config.SetGlobeNight((config.m_dwGlobeOptions & GLOBE_OPTION_NIGHT) == 0); break;
    case 1: config.SetGlobeSky((config.m_dwGlobeOptions & GLOBE_OPTION_SKY) == 0); break;
    case 2: config.SetGlobeAnimation((config.m_dwGlobeOptions & GLOBE_OPTION_ANIMATION) == 0); break;
    // The four layer items map to layers 0 to 3: item 30 gives 30/10 - 1 = 2.
    case 10: case 20: case 30: case 40: Values().SetInt(u"WeatherLayer", static_cast<UINT>(item / 10 - 1)); break;
    default: break;
  }
  RefreshDialog(info);
  // S_FALSE is returned after every activation, whether the item was handled or not.
  return S_FALSE;
}

HRESULT CGlobeOptionsDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  CClientConfig& config = GetClientConfig();
  if (code == DIALOG_EVENT_TOP) {
    // Coming to the top copies the configuration into the control values that the layout shows.
    Values().SetInt(u"Night", (config.m_dwGlobeOptions & GLOBE_OPTION_NIGHT) ? 1 : 0);
    Values().SetInt(u"Sky", (config.m_dwGlobeOptions & GLOBE_OPTION_SKY) ? 1 : 0);
    Values().SetInt(u"Animation", (config.m_dwGlobeOptions & GLOBE_OPTION_ANIMATION) ? 1 : 0);
    Values().SetInt(u"AnimeType", config.m_dwGlobeCitiesOptions);
    Values().SetInt(u"WeatherLayer", config.m_dwGlobeWeather);
  } else if (code == DIALOG_EVENT_CLOSED) {
    // The list and layer choices are saved only at close, each as 0 when its value cannot be read;
    // night, sky and animation were already saved on activation.
    UINT list = 0, layer = 0;
    if (Values().GetInt(u"AnimeType", &list) != S_OK) list = 0;
    if (Values().GetInt(u"WeatherLayer", &layer) != S_OK) layer = 0;
    config.SetGlobeCitiesOptions(list);
    config.SetGlobeWeather(layer);
  } else if (code == DIALOG_EVENT_COMMAND && parameter >= 5000 && parameter <= 5003) {
    // Commands 5000 to 5003 force a layer update and a redraw; the base class still sees the event
    // afterwards.
    Layers().ForceUpdate();
    RefreshDialog(info);
  } else if (IsHelpRequest(code, record)) {
    ShowHelp(kHelpTopic);
    return S_OK;
  }
  return CDialogWithControls::OnEvent(info, code, parameter, record);
}

HRESULT CGlobeOptionsDialog::GetInt(LPCWSTR name, int* value) {
  if (!value) return E_POINTER;
  if (Same(name, u"WeatherLayerType")) {
    *value = Layers().CurrentKind();
    return S_OK;
  }
  return CDialogWithControls::GetInt(name, value);
}

HRESULT CGlobeOptionsDialog::GetString(LPCWSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  static const char16_t kPrefix[] = u"WeatherLayerTime";
  // Accepts only "WeatherLayerTime" (16 characters, any case) followed by one digit from 0 to 3,
  // such as "WeatherLayerTime2" for layer 2; any other name goes to the base class.
  if (!name || _wcsnicmp(name, kPrefix, 16) != 0 || name[16] < u'0' || name[16] > u'3' || name[17] != 0)
    return CDialogWithControls::GetString(name, value);
  SYSTEMTIME time{};
  // The layer time is looked up for the surface height given at construction; when there is none,
  // the answer is "Never Updated".
  if (!Layers().GetLayerTime(m_surfaceHeight, name[16] - u'0', time))
    return Answer(value, GetLocalizer().Translate(u"Never Updated"));
  FILETIME then{}, now{};
  SYSTEMTIME utc;
  // The layer time is set against the device's UTC clock, and both become 100-nanosecond FILETIME
  // counts for FormatUpdatedAgo.
  GetSystemTime(&utc);
  if (!SystemTimeToFileTime(&time, &then) || !SystemTimeToFileTime(&utc, &now))
    return Answer(value, GetLocalizer().Translate(u"Never Updated"));
  const auto ticks = [](const FILETIME& f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
  return Answer(value, FormatUpdatedAgo(ticks(then), ticks(now)));
}

// ---- opening and registration -----------------------------------------------------------------

void OpenGlobe(IDialogManager* manager, DWORD startCityId) {
  if (!manager) return;
  // The allocation is nothrow, so when it fails no dialog opens; the smart pointer holds a
  // reference across OpenDialog.
  const CComPtr<CGlobeDialog> dialog(new (std::nothrow) CGlobeDialog(startCityId));
  if (dialog) manager->OpenDialog(u"Globe", DIALOG_PUSH_COVER, dialog.Get());
}

IDialogObject* MakeOptionsDialog() {
  CBaseGlobeScreenPlugin* globe = CBaseGlobeScreenPlugin::Current();
  // Without a current globe screen, the options dialog gets a height of 0.
  const DWORD height = globe ? static_cast<DWORD>(globe->Scene().PlanesHeight()) : 0;
  return new CGlobeOptionsDialog(height);
}

void RegisterGlobeScreens(bool on) {
  // Switching off unregisters both "Globe" creators by passing null.
  if (!on) {
    XmlLayouts::RegisterPluginCreator(u"Globe", nullptr);
    XmlLayouts::RegisterDialogObjectCreator(u"Globe", nullptr);
    return;
  }
  RegisterGlobeScreen();
  // Dialogs made from the layout start with city 0.
  XmlLayouts::RegisterDialogObjectCreator(u"Globe", [] { return static_cast<IDialogObject*>(new CGlobeDialog(0)); });
}

}  // namespace qor::globe
