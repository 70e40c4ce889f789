// The layout plugin "Weather": a compact strip of day cells (condition picture and the day's
// temperatures) for the favourite at its Index, for the lock screen and other small layouts.
// A tap opens the Weather page.
#pragma once

#include "forecast/day_parts.h"
#include "skin_image.h"
#include "smart_dialog_plugin.h"

class CWeatherLockScreenPlugin : public XmlLayouts::CSmartDialogPlugin {
 public:
  using CSmartDialogPlugin::Paint;
  CWeatherLockScreenPlugin() : CSmartDialogPlugin(SELECTION_BY_DIALOG) {}
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
  HRESULT ReadAttributes() override;

  // The day table from the favourite's forecast; the first day with data starts the strip.
  void RebuildDays();
  // Cell i: condition and the day's night and day temperatures; false past the table.
  bool DayValues(int cell, int& condition, int& night, int& day) const;
  int GetRebuildCount() const { return m_rebuilds; }

 private:
  DWORD m_cityId = 0;
  DWORD m_stamp = 0;
  CSkinImage m_strip;
  CDayParts m_days[FORECAST_DAYS];
  int m_firstDay = 0;
  int m_rebuilds = 0;
};

// The mask's file name for an image file: "<stem>_m.<extension>", without the folder.
CString MaskFileFor(const CString& image);
