// A font shared by data-bag values: the logical font a layout or skin asked for and, once made,
// its handle; the handle goes with the last holder.
#pragma once

#include <win/types.h>

#include <memory>

struct LAYOUT_FONT {
  LONG height = 0;  // negative: character height in pixels
  LONG weight = 0;
  BYTE charSet = 1;
  BYTE quality = 0;  // 5: ClearType
  WCHAR faceName[32] = {};
};

class CFontCell {
 public:
  explicit CFontCell(const LAYOUT_FONT& font) : m_font(font) {}
  CFontCell(const CFontCell&) = delete;
  CFontCell& operator=(const CFontCell&) = delete;
  ~CFontCell();

  const LAYOUT_FONT& GetLogFont() const { return m_font; }
  // The font object; null while no font renderer is bound to this program.
  HFONT GetHandle() const { return m_handle; }

 private:
  LAYOUT_FONT m_font;
  HFONT m_handle = nullptr;
};

typedef std::shared_ptr<CFontCell> CSharedFont;
