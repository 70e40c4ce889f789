// The second face of a form plugin: the inner dialog it hosts.
#pragma once

#include <windows.h>

struct IDialogObject;

// {1C0861F7-B1BA-4407-9E11-FCC2DAA74106}
DEFINE_GUID(IID_IPluginFormAux, 0x1C0861F7, 0xB1BA, 0x4407, 0x9E, 0x11, 0xFC, 0xC2, 0xDA, 0xA7, 0x41,
            0x06);

namespace XmlLayouts {

class CDialogContent;

struct IPluginFormAux : public IUnknown {
  STDMETHOD(GetContent)(CDialogContent** content) = 0;                              // 3
  STDMETHOD(SetContent)(CDialogContent* content, IDialogObject* object) = 0;        // 4
  STDMETHOD(OpenLayout)(LPCWSTR name, IDialogObject* object) = 0;                   // 5
};

}  // namespace XmlLayouts
