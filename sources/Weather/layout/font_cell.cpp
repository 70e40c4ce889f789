/*
 * Creates fonts from logical fonts and wraps each in a shared cell whose destructor deletes the
 * handle.
 */
#include "font_cell.h"

#include "com/qor_exception.h"

#include <windows.h>

CFontCell::~CFontCell() {
  if (m_font) DeleteObject(m_font);
}

CSharedFont CreateSharedFont(const LOGFONTW& logFont) {
  HFONT font = CreateFontIndirectW(&logFont);
  if (!font) {
    const DWORD error = GetLastError();
    CQorException::ThrowWin32Error(error ? error : ERROR_INVALID_PARAMETER);
  }
  // If allocating the cell throws, the font has no owner yet, so it is deleted here before
  // rethrowing.
  try {
    return std::make_shared<CFontCell>(font, logFont);
  } catch (...) {
    DeleteObject(font);
    throw;
  }
}
