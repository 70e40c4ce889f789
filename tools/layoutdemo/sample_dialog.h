// A sample dialog that shows every kind of plugin the layout engine makes: its layout file and
// skin (our own drawings, made here) written into a device's program folder, and the dialog
// object behind it with list rows, a clock and control values.
#pragma once

#include "IScrollListParent.h"
#include "dialog_with_controls.h"

#include <filesystem>
#include <functional>
#include <string>

namespace layoutdemo {

// Writes "<program folder>skins\default\layouts.dat" (layout files "Demo" and "Form", the
// latter for its inner form) and "Demo.dat" under the host folder of the program folder. Extra
// plugin elements go into the "Demo" layout before its scroll bar.
void WriteSampleFiles(const std::filesystem::path& programFolder, const std::string& extraPlugins = "");

class CDemoDialog : public XmlLayouts::CDialogWithControls, public IScrollListParent {
 public:
  CDemoDialog();
  HRESULT QueryInterface(REFIID iid, void** out) override { return CDialogWithControls::QueryInterface(iid, out); }
  ULONG AddRef() override { return CDialogWithControls::AddRef(); }
  ULONG Release() override { return CDialogWithControls::Release(); }
  STDMETHOD(QueryService)(REFIID iid, void** out) override;
  STDMETHOD(FillList)(IListItemSink* list, LPARAM extra) override;
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  // Told of every command (event 22) the dialog's buttons send.
  std::function<void(int command)> onCommand;
};

// Installs the four factories and the clock's time source (the device's local time).
void InstallEngine();
void RemoveEngine();

}  // namespace layoutdemo
