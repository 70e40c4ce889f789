// The in-memory template of the chooser and the about box: a captioned pop-up window with a
// system menu and no controls, 132 x 145 units grown with the screen's dots per inch.
#pragma once

#include <windows.h>

#include <vector>

class EmptyDialogTemplate {
 public:
  EmptyDialogTemplate();
  LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_words.data()); }

 private:
  std::vector<WORD> m_words;
};
