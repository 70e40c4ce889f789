/*
 * Builds a control-less dialog template for InitModalIndirect from a DLGTEMPLATE header and three
 * zero words.
 */
#include "dialogs/empty_template.h"

#include "look/screen_scaling.h"

#include <cstring>

EmptyDialogTemplate::EmptyDialogTemplate() {
  DLGTEMPLATE header{};
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  header.cdit = 0;
  header.cx = static_cast<short>(corvale::ScaleX(132));
  header.cy = static_cast<short>(corvale::ScaleY(145));
  // The 18-byte header fills 9 words, so the template is 12 words.
  m_words.resize(sizeof header / sizeof(WORD) + 3, 0);  // then no menu, the default class, no title
  std::memcpy(m_words.data(), &header, sizeof header);
}
