// The row naming the weather provider ("Powered by" and its logo, or its name when it has no
// logo), under the forecast of the Weather page and of the details screen. A tap opens the
// sources of the city.
#pragma once

#include "screens/rows/weather_row.h"

class CWeatherProviderLogosCache;

class CWeatherProviderListItem : public CWeatherRow {
 public:
  // Fails (1) without a cache.
  HRESULT Init(DWORD sourceId, CWeatherProviderLogosCache* cache);
  HRESULT OnClick(int index, const RECT* rect, const POINT* point) override;
  BOOL IsSelectable(int) override { return TRUE; }
  HRESULT Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) override;

  const CString& GetText() const { return m_text; }
  bool HasLogo() const { return m_logo && m_logoMask; }

 protected:
  HRESULT LoadLayout(CRowLayout& layout) override;

 private:
  DWORD m_sourceId = 0;
  CString m_text;
  CString m_homePage;
  CBitmapBufferPtr m_logo, m_logoMask;
  HFONT m_font = nullptr;
};
