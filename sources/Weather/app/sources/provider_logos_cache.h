// The weather sources' logos, names and home pages for the screens, asked for by a source
// identifier. One source is held at a time: asking for another loads its provider library,
// takes its logo and mask, and lets the library go again.
#pragma once

#include "bitmaps_cache.h"

#include <win/cstring.h>

class CWeatherProviderLogosCache : public CBitmapsCache {
 public:
  CWeatherProviderLogosCache();
  ~CWeatherProviderLogosCache() override;

  // `name` is the source identifier in decimal; true when that picture (or its mask) has pixels.
  bool LoadBitmap(LPCWSTR name, bool isMask, CBitmapBufferPtr& buffer) override;
  // True when the source's logo (or, for a template source, its name) is at hand. A source
  // asked for again is not loaded again, even when its first load failed.
  bool LoadSource(DWORD sourceId);

  // The logo fitted into width x height (never enlarged) as a 16-bit picture and an 8-bit
  // mask; false when the source has no logo.
  bool GetFittedLogo(DWORD sourceId, int width, int height, CBitmapBufferPtr& image, CBitmapBufferPtr& mask);

  const CString& GetName() const { return m_name; }
  const CString& GetHomePage() const { return m_homePage; }
  // How many times a provider library was loaded (for the check that a repeat loads nothing).
  int GetLoadCount() const { return m_loads; }

 private:
  DWORD m_sourceId = 0;
  CBitmapBufferPtr m_image;
  CBitmapBufferPtr m_mask;
  CString m_name;
  CString m_homePage;
  int m_loads = 0;
};

// The picture scaled into width x height keeping its proportions (nearest pixel), as 16-bit
// RGB565 (or 8-bit grey for a mask); null for an empty source.
CBitmapBufferPtr FitBitmap(const CBitmapBuffer& source, int width, int height, bool asMask);
