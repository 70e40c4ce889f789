// The dialog objects of the globe's screens: the screen that holds the "Globe" plugin (its start
// city, whether weather frames run, and the texts its layout shows about the weather layer), and
// the options dialog of the "GlobeOptions" and "SkyOptions" layouts (night, sky, animation, the
// city list and the weather layer).
#pragma once

#include "dialog_with_controls.h"
#include "globe_weather_layers.h"

namespace qor::globe {

class CGlobeDialog : public XmlLayouts::CDialogWithControls {
 public:
  // startCityId 0: no city to start with. layers null: the program's weather-image cache.
  explicit CGlobeDialog(DWORD startCityId = 0, IGlobeWeatherLayers* layers = nullptr);

  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  // "NeedAnimationButtons", "WeatherAnimation", "ShowSky", "DownloadStatus",
  // "WeatherLayerDownloading", "SkyLayerName" (names without case).
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;

  bool OptionBit3() const { return m_optionBit3; }

 private:
  IGlobeWeatherLayers& Layers();
  IGlobeWeatherLayers* m_layers;
  bool m_optionBit3 = false;
};

class CGlobeOptionsDialog : public XmlLayouts::CDialogWithControls {
 public:
  // surfaceHeight: the shown globe's surface height, for the layers' download times.
  explicit CGlobeOptionsDialog(DWORD surfaceHeight, IGlobeWeatherLayers* layers = nullptr);

  // An item of the layout: 0-2 toggle Night, Sky and Animation (written at once), 10-40 choose
  // the weather layer 0-3 (written when the dialog closes).
  STDMETHOD(OnActivate)(const DIALOG_OBJECT_INFO* info, const POINT* point) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  // "WeatherLayerType": the layer kind being shown.
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  // "WeatherLayerTime0" - "WeatherLayerTime3": how long ago that layer was downloaded.
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;

 private:
  IGlobeWeatherLayers& Layers();
  IGlobeWeatherLayers* m_layers;
  DWORD m_surfaceHeight;
};

// The "Globe" layout opened over the current screen for a start city (the weather page's globe
// command).
void OpenGlobe(IDialogManager* manager, DWORD startCityId);
// Registers (or with off removes) the "Globe" plugin and the "Globe" dialog object with the
// layout engine's factories.
void RegisterGlobeScreens(bool on);

}  // namespace qor::globe
