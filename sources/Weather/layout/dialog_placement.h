// A dialog object that places its dialog in the window itself, instead of where its layout's
// coordinates put it, and may open it with its first entry selected: a pop-up menu standing on
// the button that opened it.
#pragma once

#include <windows.h>

namespace XmlLayouts {

class CDialogPlacement {
 public:
  // How far to move the content, which the layout put within `bounds`, in a window of `window`.
  virtual POINT PlaceContent(const RECT& bounds, SIZE window) = 0;
  // The dialog opens with the entry nearest its top selected (as when a key opened it).
  virtual bool SelectsFirstEntry() = 0;

 protected:
  ~CDialogPlacement() = default;
};

}  // namespace XmlLayouts
