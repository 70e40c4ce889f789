// The Units page: temperature, wind speed and pressure units, each a drop-down list whose
// index is one field of the settings' "Units" word, changed at once on each choice.
#pragma once

#include "pages/option_page.h"

class CGlobalOptionsSettingsPage : public CGlobalOptionsPage {
 public:
  CGlobalOptionsSettingsPage();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  void OnTemperatureChange();
  void OnSpeedChange();
  void OnPressureChange();
  void OnSize(UINT type, int width, int height);
  LRESULT OnHelp(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  // Stores `index` as the field at `shift` of "Units", keeping the other bits.
  void StoreField(int shift, int index);
  // Moves the lists right of the widest label text where they would touch it.
  void KeepListsClearOfLabels();
  // Each drop-down list may open with all its entries showing.
  void LetListsDropWhole();

  int m_temperature = -1;
  int m_speed = -1;
  int m_pressure = -1;
};
