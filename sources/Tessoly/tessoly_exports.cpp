// The library's exports: the Today screen's ordinals, the shell container's named entry
// points, and the load and unload notices. Everything else stays inside the library.
#include "smart_plugin.h"
#include "today_window.h"
#include "weather_menu.h"

#define TESSOLY_EXPORT extern "C" __attribute__((visibility("default")))

TESSOLY_EXPORT BOOL DllMain(HANDLE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) OnTodayLibraryAttach(static_cast<HINSTANCE>(instance));
  if (reason == DLL_PROCESS_DETACH) OnTodayLibraryDetach();
  return TRUE;
}

TESSOLY_EXPORT HWND Ordinal240(void* item, HWND parent) { return InitializeCustomItem(item, parent); }

TESSOLY_EXPORT BOOL Ordinal241(HWND dialog, UINT message, UINT wParam, LONG_PTR lParam) {
  return CustomItemOptionsDlgProc(dialog, message, wParam, lParam);
}

TESSOLY_EXPORT HWND Ordinal242(void* first, void* second, HWND parent) {
  return InitializeContainerItem(first, second, parent);
}

TESSOLY_EXPORT HRESULT GetSmartPluginInterface(void* unused, ISmartPlugin** plugin) {
  (void)unused;
  return MakeSmartPlugin(plugin);
}

TESSOLY_EXPORT HICON GetTabIcon() { return LoadTabIcon(); }

TESSOLY_EXPORT HRESULT QorMenu_GetModule(IMenuModule** module) { return MakeMenuModule(module); }
