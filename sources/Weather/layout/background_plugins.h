// Full-screen backgrounds of the lock-screen style dialogs: the skin's picture or a gradient of
// the system hue under a white mask, with up to three separator lines; and a plain background
// of one re-hued colour or a skin image.
#pragma once

#include "base_dialog_plugin.h"
#include "skin_image.h"

namespace XmlLayouts {

class CGradBkgLockScreenPlugin : public CBaseDialogPlugin {
 public:
  using CBaseDialogPlugin::Paint;
  explicit CGradBkgLockScreenPlugin(bool gradient) : m_gradient(gradient) { m_readAttributesOnLayout = true; }
  STDMETHOD(Layout)(DIALOG_LAYOUT* layout, HDC dc) override;
  HRESULT Paint(HDC dc, void* bits, int mode) override;
  HRESULT LoadSkin() override;
  // How often the gradient strip was built (for tests).
  int StripBuilds() const { return m_stripBuilds; }

 private:
  bool m_gradient;
  CBitmapBufferPtr m_background;  // the mask with the gradient, the picture without
  CSkinImage m_separators[3];
  CBitmapBuffer m_strip;
  bool m_stripDirty = true;
  int m_stripBuilds = 0;
};

class CBackgroundLockScreenPlugin : public CBaseDialogPlugin {
 public:
  using CBaseDialogPlugin::Paint;
  CBackgroundLockScreenPlugin() { m_readAttributesOnLayout = true; }
  HRESULT Paint(HDC dc, void* bits, int mode) override;
  HRESULT ReadAttributes() override;

 private:
  CSkinImage m_image;
  int m_colour = -1;
};

}  // namespace XmlLayouts
