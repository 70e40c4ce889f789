// The shell container's plug-in object: the first city's condition today as an icon of the
// current skin, blended into the shell's 16-bit picture; the tab icon of the item.
#pragma once

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/ISmartPlugin.h"
#include "sliced_bitmap.h"

#include <win/cstring.h>

class CSmartPlugin : public CComRefCount<CComQueryInterface<ISmartPlugin, IID_ISmartPlugin>> {
 public:
  explicit CSmartPlugin(HINSTANCE instance) : m_instance(instance) {}
  ~CSmartPlugin() override;

  INT32 Init(HWND window, INT32 width, INT32 height) override;
  INT32 Paint(HDC dc, HBITMAP destination, const RECT* rect) override;
  INT32 Update() override;
  INT32 Resize(INT32 width, INT32 height) override;

  int LastCondition() const { return m_lastCondition; }

 private:
  bool LoadIcons(bool forced);

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  INT32 m_width = 0, m_height = 0;
  CSlicedBitmap m_icons;
  CString m_folder;
  int m_lastCondition = 0;
  HICON m_fallback = nullptr;
  int m_fallbackHeight = 0;
};

HRESULT MakeSmartPlugin(ISmartPlugin** plugin);
// Icon 112 at 24 x 22, 16 x 14 or 12 x 11 by the screen's class.
HICON LoadTabIcon();
