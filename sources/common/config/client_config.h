// The main program's settings: the program and cache folders, display and unit settings, the
// globe's options and the add-city counters, kept under HKEY_CURRENT_USER. One object per
// process (GetClientConfig); the options program edits the same values under the same names.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class CVORegistry;

// HKEY_CURRENT_USER key of the settings.
#define QOR_SETTINGS_KEY u"Software\\Qor Software House\\QOR Weather\\Settings"

// Flags of the "Globe Options" setting.
enum : DWORD { GLOBE_OPTION_NIGHT = 0x1, GLOBE_OPTION_SKY = 0x2, GLOBE_OPTION_ANIMATION = 0x4 };

class CClientConfig {
 public:
  typedef void (*SavedCallback)(void* userData);

  CClientConfig();
  virtual ~CClientConfig() = default;
  CClientConfig(const CClientConfig&) = delete;
  CClientConfig& operator=(const CClientConfig&) = delete;

  // Reads every setting; a missing value of an existing settings key is written back with its
  // default, a missing key leaves every default and creates nothing.
  void Load();
  // Writes the settings that the options program edits, then calls the saved-callback. Only
  // the values that differ from what Load read (or this object last wrote) are written: what
  // another program saved meanwhile stays unless this one changed the same setting.
  void Save();
  // Writes only the settings that the Today item's menus change ("Options tab", "Today header",
  // "Today header place", "Views options", "Today icon", "Num on screen"), the same way, then
  // calls the saved-callback: units and add-city counters changed meanwhile by another program
  // stay.
  void SaveViewSettings();
  // Reads again the settings SaveViewSettings writes, as another program may have saved them.
  void ReadViewSettings();

  // Each writes its one value at once.
  void SetCurrentCityIndex(DWORD index);
  void SetGlobeNight(bool on);
  void SetGlobeSky(bool on);
  void SetGlobeAnimation(bool on);
  void SetGlobeCitiesOptions(DWORD value);
  void SetGlobeWeather(DWORD value);
  // The options program's cache page: the folder with a trailing '\', written as "Cache Dir".
  void SetCacheDir(LPCWSTR folder);

  void SetSavedCallback(SavedCallback callback, void* userData) {
    m_savedCallback = callback;
    m_savedUserData = userData;
  }

  CString GetAppPath() const { return m_appPath; }
  CString GetDefaultCacheDir() const { return m_appPath + u"Cache\\"; }
  CString GetCacheDir() const { return m_cacheDir; }
  CString GetSatelliteImagesDir() const { return m_cacheDir + u"SatelliteImages\\"; }
  CString GetCurrentWeatherDir() const { return m_cacheDir + u"CurrentWeather\\"; }

  // The settings, public as the options pages edit them in place before Save.
  BOOL m_bUpdateOnAdd;
  DWORD m_dwUnits;
  DWORD m_dwViewsOptions;
  DWORD m_dwTodayHeader;
  DWORD m_dwTodayHeaderPlace;
  DWORD m_dwNumOnScreen;
  DWORD m_dwOptionsTab;
  BOOL m_bTodayIcon;
  DWORD m_dwViewMode;
  DWORD m_dwMainViewMode;
  DWORD m_dwCurrentCityIndex;
  DWORD m_dwGlobeOptions;
  DWORD m_dwGlobeCitiesOptions;
  DWORD m_dwGlobeWeather;
  DWORD m_dwGlobeAnimationDuration;
  // "Add City Options": the last city added (0 = none) and the per-page counters.
  DWORD m_dwAddCityCity;
  std::vector<DWORD> m_addCityCounters;

 private:
  void SetGlobeOption(DWORD flag, bool on);
  void WriteViewSettings(CVORegistry& key);
  void WriteIfChanged(CVORegistry& key, LPCWSTR name, DWORD value);
  void WriteSetting(LPCWSTR name, DWORD value);

  // The settings' values as last read or written by this object, by name.
  std::map<std::u16string, DWORD> m_stored;
  std::optional<std::u16string> m_storedAddCity;

  CString m_appPath;
  CString m_cacheDir;
  SavedCallback m_savedCallback;
  void* m_savedUserData;
};

// The process's settings object, built on first use (folders read, settings at their
// defaults; the program's start-up calls Load).
CClientConfig& GetClientConfig();
