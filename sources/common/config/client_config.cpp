/*
 * Keeps the settings in public members, which Load reads from the HKEY_CURRENT_USER settings key
 * and which Save, SaveViewSettings and the setters write. m_stored holds each DWORD as this object
 * last read or wrote it, so the writers skip any value this object did not change and leave
 * another program's edit in place. m_storedAddCity does the same for the "Add City Options" text,
 * a list of name=value pairs separated by ';'. Without a prior Load, m_stored is empty and Save
 * writes every value.
 */
#include "config/client_config.h"

#include "config/app_path.h"
#include "handset/screen_helpers.h"
#include "maps/string_map.h"
#include "registry/vo_registry.h"

#include <win/text.h>

namespace {

constexpr DWORD kMetricUnits = 0x110;  // Celsius, mm Hg, m/s
constexpr DWORD kUsUnits = 0x301;      // Fahrenheit, hPa, mph

constexpr WCHAR kAddCityOptions[] = u"Add City Options";
constexpr WCHAR kAddCityCity[] = u"city";

}  // namespace

CClientConfig::CClientConfig()
    : m_bUpdateOnAdd(TRUE),
      m_dwUnits(0),
      m_dwViewsOptions(0),
      m_dwTodayHeader(0),
      m_dwTodayHeaderPlace(0),
      m_dwNumOnScreen(0),
      m_dwOptionsTab(0),
      m_bTodayIcon(TRUE),
      m_dwViewMode(1),
      m_dwMainViewMode(0),
      m_dwCurrentCityIndex(0),
      m_dwGlobeOptions(0),
      m_dwGlobeCitiesOptions(0),
      m_dwGlobeWeather(0),
      m_dwGlobeAnimationDuration(0),
      m_dwAddCityCity(0),
      m_savedCallback(nullptr),
      m_savedUserData(nullptr) {
  CVORegistry program(HKEY_LOCAL_MACHINE, QOR_PROGRAM_KEY, FALSE, FALSE);
  // The program folder is read only here, so the object keeps the folder found when it was built;
  // it stays empty when the program key is missing.
  if (program.GetKey()) m_appPath = AddTrailingBackslash(program.GetString(u"AppPath", u""));
}

void CClientConfig::Load() {
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, FALSE, TRUE, KEY_ALL_ACCESS);
  const bool present = key.GetKey() != nullptr;
  // Without the key every read gives its default and nothing is written.
  auto dword = [&](LPCWSTR name, DWORD defaultValue) {
    if (!present) return defaultValue;
    const DWORD value = key.GetDWORD(name, defaultValue);
    // Recording the value read makes a later Save skip it unless a member has changed it since.
    m_stored[name] = value;
    return value;
  };
  auto text = [&](LPCWSTR name, const CString& defaultValue) {
    // Text values are not recorded in m_stored.
    return present ? key.GetString(name, defaultValue) : defaultValue;
  };

  m_stored.clear();
  m_storedAddCity.reset();
  m_bUpdateOnAdd = dword(u"Update on add", 1) != 0;
  // The units default to kMetricUnits on a metric locale, and to kUsUnits otherwise.
  m_dwUnits = dword(u"Units", IsMetricLocale() ? kMetricUnits : kUsUnits);
  m_dwViewsOptions = dword(u"Views options", 16);
  m_dwNumOnScreen = dword(u"Num on screen", 3);
  m_dwOptionsTab = dword(u"Options tab", 0);
  m_bTodayIcon = dword(u"Today icon", 1) != 0;
  m_dwTodayHeader = dword(u"Today header", 0);
  m_dwTodayHeaderPlace = dword(u"Today header place", 0);
  m_dwViewMode = dword(u"View mode", 1);
  m_dwMainViewMode = dword(u"Main view mode", 1);
  // The default is the program folder followed by "Cache\"; a trailing backslash is added in
  // either case.
  m_cacheDir = AddTrailingBackslash(text(u"Cache Dir", GetDefaultCacheDir()));
  m_dwCurrentCityIndex = dword(u"Current City Index", 0);
  m_dwGlobeCitiesOptions = dword(u"Globe Cities Options", 1);
  m_dwGlobeOptions = dword(u"Globe Options", 6);
  m_dwGlobeWeather = dword(u"Globe Weather", 0);
  m_dwGlobeAnimationDuration = dword(u"Globe Animation Dur", 200);

  CStringMap addCity;
  const CString addCityText = text(kAddCityOptions, CString());
  // Without the key, m_storedAddCity stays empty, so the next Save writes the text whatever it
  // holds.
  if (present) m_storedAddCity = std::u16string(static_cast<LPCWSTR>(addCityText));
  addCity.FromString(addCityText, u';', u'=');
  DWORD city = 0;
  // Example: "city=12;cnt0=3;cnt1=5" gives city 12 and the counters {3, 5}.
  m_dwAddCityCity = addCity.GetUInt(kAddCityCity, city) ? city : 0;
  m_addCityCounters.clear();
  // The counters are read as cnt0, cnt1, and so on, up to the first missing name, so
  // "cnt0=3;cnt2=4" gives only {3}.
  for (int index = 0;; ++index) {
    CString name;
    name.Format(u"cnt%d", index);
    DWORD counter = 0;
    if (!addCity.GetUInt(name, counter)) break;
    m_addCityCounters.push_back(counter);
  }
}

void CClientConfig::WriteIfChanged(CVORegistry& key, LPCWSTR name, DWORD value) {
  // Another program (the Today item, the options program) may have saved this setting since it
  // was read here: only a value this program changed is written over it.
  const auto stored = m_stored.find(name);
  if (stored != m_stored.end() && stored->second == value) return;
  // The value is recorded only when the write succeeds, so a failed write is tried again by the
  // next save.
  if (key.SetDWORD(name, value)) m_stored[name] = value;
}

void CClientConfig::WriteViewSettings(CVORegistry& key) {
  WriteIfChanged(key, u"Options tab", m_dwOptionsTab);
  WriteIfChanged(key, u"Today header", m_dwTodayHeader);
  WriteIfChanged(key, u"Today header place", m_dwTodayHeaderPlace);
  WriteIfChanged(key, u"Views options", m_dwViewsOptions);
  // The BOOL is reduced to 1 or 0, so that any true value compares equal with a stored 1.
  WriteIfChanged(key, u"Today icon", m_bTodayIcon ? 1 : 0);
  WriteIfChanged(key, u"Num on screen", m_dwNumOnScreen);
}

void CClientConfig::ReadViewSettings() {
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, FALSE, TRUE, KEY_ALL_ACCESS);
  if (!key.GetKey()) return;
  // The member's current value is the default, so a missing value keeps what the object holds.
  auto dword = [&](LPCWSTR name, DWORD current) {
    const DWORD value = key.GetDWORD(name, current);
    m_stored[name] = value;
    return value;
  };
  m_dwOptionsTab = dword(u"Options tab", m_dwOptionsTab);
  m_dwTodayHeader = dword(u"Today header", m_dwTodayHeader);
  m_dwTodayHeaderPlace = dword(u"Today header place", m_dwTodayHeaderPlace);
  m_dwViewsOptions = dword(u"Views options", m_dwViewsOptions);
  m_bTodayIcon = dword(u"Today icon", m_bTodayIcon ? 1 : 0) != 0;
  m_dwNumOnScreen = dword(u"Num on screen", m_dwNumOnScreen);
}

void CClientConfig::SaveViewSettings() {
  {
    CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE, KEY_ALL_ACCESS);
    if (key.GetKey()) WriteViewSettings(key);
  }
  // The callback runs even when the key could not be opened and nothing was written.
  if (m_savedCallback) m_savedCallback(m_savedUserData);
}

void CClientConfig::Save() {
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE, KEY_ALL_ACCESS);
  if (key.GetKey()) {
    WriteViewSettings(key);
    WriteIfChanged(key, u"Update on add", m_bUpdateOnAdd ? 1 : 0);
    WriteIfChanged(key, u"Units", m_dwUnits);
    WriteIfChanged(key, u"View mode", m_dwViewMode);

    CStringMap addCity;
    // A city of 0 is left out of the text; every counter is written.
    if (m_dwAddCityCity != 0) addCity.SetUInt(kAddCityCity, m_dwAddCityCity);
    for (size_t index = 0; index < m_addCityCounters.size(); ++index) {
      CString name;
      name.Format(u"cnt%d", static_cast<int>(index));
      addCity.SetUInt(name, m_addCityCounters[index]);
    }
    const CString addCityText = addCity.ToString(u';', u'=');
    const std::u16string text(static_cast<LPCWSTR>(addCityText));
    // The text is written when none was read at Load or when the text built here differs from it.
    if ((!m_storedAddCity || *m_storedAddCity != text) && key.SetString(kAddCityOptions, addCityText))
      m_storedAddCity = text;
    // The key is closed before the callback runs.
    key.Close();
  }
  if (m_savedCallback) m_savedCallback(m_savedUserData);
}

void CClientConfig::WriteSetting(LPCWSTR name, DWORD value) {
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE, KEY_ALL_ACCESS);
  // Written whether or not the value changed; recording it keeps m_stored in step with the
  // registry.
  if (key.GetKey() && key.SetDWORD(name, value)) m_stored[name] = value;
}

void CClientConfig::SetCurrentCityIndex(DWORD index) {
  m_dwCurrentCityIndex = index;
  WriteSetting(u"Current City Index", index);
}

void CClientConfig::SetGlobeOption(DWORD flag, bool on) {
  // Example: with options 6 (SKY and ANIMATION), SetGlobeNight(true) gives 7 and
  // SetGlobeSky(false) then gives 5.
  m_dwGlobeOptions = on ? (m_dwGlobeOptions | flag) : (m_dwGlobeOptions & ~flag);
  WriteSetting(u"Globe Options", m_dwGlobeOptions);
}

void CClientConfig::SetGlobeNight(bool on) { SetGlobeOption(GLOBE_OPTION_NIGHT, on); }
void CClientConfig::SetGlobeSky(bool on) { SetGlobeOption(GLOBE_OPTION_SKY, on); }
void CClientConfig::SetGlobeAnimation(bool on) { SetGlobeOption(GLOBE_OPTION_ANIMATION, on); }

void CClientConfig::SetGlobeCitiesOptions(DWORD value) {
  m_dwGlobeCitiesOptions = value;
  WriteSetting(u"Globe Cities Options", value);
}

void CClientConfig::SetGlobeWeather(DWORD value) {
  m_dwGlobeWeather = value;
  WriteSetting(u"Globe Weather", value);
}

void CClientConfig::SetCacheDir(LPCWSTR folder) {
  // A null folder becomes empty; an empty folder gets no backslash and is still written, without
  // any check against m_stored.
  m_cacheDir = AddTrailingBackslash(CString(folder != nullptr ? folder : u""));
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE, KEY_ALL_ACCESS);
  if (key.GetKey()) key.SetString(u"Cache Dir", m_cacheDir);
}

CClientConfig& GetClientConfig() {
  // Built on the first call, when the constructor reads the program folder; the settings keep
  // their member defaults until Load.
  static CClientConfig config;
  return config;
}
