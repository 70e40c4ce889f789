// A font shared by data-bag values: the font object and the logical font it was made from; the
// object is deleted when the last holder lets go.
#pragma once

#include <win/gdi.h>
#include <win/types.h>

#include <memory>

class CFontCell {
 public:
  // Takes over a font handle (may be null).
  CFontCell(HFONT font, const LOGFONTW& logFont) : m_font(font), m_logFont(logFont) {}
  CFontCell(const CFontCell&) = delete;
  CFontCell& operator=(const CFontCell&) = delete;
  ~CFontCell();

  HFONT GetHandle() const { return m_font; }
  const LOGFONTW& GetLogFont() const { return m_logFont; }

 private:
  HFONT m_font;
  LOGFONTW m_logFont;
};

typedef std::shared_ptr<CFontCell> CSharedFont;

// Makes the font; throws CQorException with the system's error as an HRESULT when it can't.
CSharedFont CreateSharedFont(const LOGFONTW& logFont);
