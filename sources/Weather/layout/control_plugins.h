// The small interactive and textual plugins: radio buttons and check boxes that show and set a
// control value, text that may come from the dialog's values, and a clock of a favourite city.
#pragma once

#include "IControlValues.h"
#include "smart_dialog_plugin.h"

#include <functional>

namespace XmlLayouts {

// The dialog's control values reached through a site; throws the failure of the query.
CComPtr<IControlValues> GetControlValues(IDialogSite* site);

class CRadioButtonPlugin : public CSmartDialogPlugin {
 public:
  CRadioButtonPlugin() : CRadioButtonPlugin(u"RadioButton.bmp", u"RadioButton_m.bmp", true) {}
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(OnActivate)(const POINT* point) override;
  HRESULT LoadSkin() override;
  HRESULT ReadAttributes() override;
  // Which cell of the strip shows the plugin's state.
  virtual int GetCell();

 protected:
  CRadioButtonPlugin(LPCWSTR image, LPCWSTR mask, bool cacheImage)
      : m_imageFile(image), m_maskFile(mask), m_cacheImage(cacheImage) {}
  // The control value, false when it can't be read.
  bool ReadValue(UINT& value);
  void WriteValue(UINT value);

  CString m_text;
  int m_value = 0;
  HFONT m_font = nullptr;
  CSkinImage m_strip;

 private:
  LPCWSTR m_imageFile;
  LPCWSTR m_maskFile;
  bool m_cacheImage;
};

class CCheckBoxPlugin : public CRadioButtonPlugin {
 public:
  CCheckBoxPlugin() : CRadioButtonPlugin(u"CheckBox.bmp", u"CheckBox_m.bmp", false) {}
  STDMETHOD(OnActivate)(const POINT* point) override;
  int GetCell() override;
  bool IsChecked();
};

class CSmartTextPlugin : public CSmartDialogPlugin {
 public:
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  HRESULT ReadAttributes() override;
  // The text it would draw now.
  CString CurrentText();

 private:
  CString m_text;
  bool m_dynamic = false;
};

// The local time of the favourite at an index, false when there is none: supplied by the
// weather program (the engine has no favourites of its own).
typedef std::function<bool(int index, SYSTEMTIME& localTime)> FavouriteTimeSource;
void SetFavouriteTimeSource(FavouriteTimeSource source);

class CTimePlugin : public CSmartDialogPlugin {
 public:
  STDMETHOD(Paint)(const DIALOG_PAINT* paint) override;
  STDMETHOD(GetRect)(int mode, int flag, RECT* rect, void** imageBits, HDC* imageDc) override;
};

}  // namespace XmlLayouts
