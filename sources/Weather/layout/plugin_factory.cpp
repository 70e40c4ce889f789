// The plugin factory's table of class names, and the creators the weather program and the
// globe register for the names that are theirs.
#include "engine_plugins.h"
#include "factories.h"

#include "com/qor_exception.h"

#include <win/text.h>

#include <cstring>
#include <mutex>

namespace XmlLayouts {

namespace {

// Short names whose classes live in the weather program and the globe.
const LPCWSTR kRegisteredPlugins[] = {u"CityName", u"Weather", u"Globe"};
// These are the only short names that CreateDialogObject looks up and RegisterDialogObjectCreator
// accepts.
const LPCWSTR kRegisteredDialogs[] = {u"City", u"Globe"};

// Registration and creation share these maps. Every read and write takes lock.
struct CCreatorTable {
  std::mutex lock;
  std::map<std::u16string, PluginCreator> plugins;
  std::map<std::u16string, DialogObjectCreator> dialogs;
};

CCreatorTable& Creators() {
  // The table is built on first use, so a registration made during another file's static
  // initialisation still finds it constructed.
  static CCreatorTable table;
  return table;
}

template <size_t N>
bool Reserved(const LPCWSTR (&names)[N], LPCWSTR name) {
  // This is a linear search with exact, case-sensitive comparison.
  for (LPCWSTR reserved : names) {
    if (wcscmp(reserved, name) == 0) return true;
  }
  return false;
}

typedef IDialogPlugin* (*EngineCreator)();

template <class T>
IDialogPlugin* Make() {
  return new T;
}

struct ENGINE_PLUGIN {
  LPCWSTR name;
  EngineCreator create;
};

// The built-in engine plugins are searched before the registered creators, so a name listed here
// can never be served by a registration. "Smart" and "ExtraSize" build the same class, and "Menu"
// builds a command action.
const ENGINE_PLUGIN kEnginePlugins[] = {
    {u"Background", [] () -> IDialogPlugin* { return new CGradBkgLockScreenPlugin(false); }},
    {u"GradBackground", [] () -> IDialogPlugin* { return new CGradBkgLockScreenPlugin(true); }},
    {u"SimpleBackgrd", &Make<CBackgroundLockScreenPlugin>},
    {u"CheckBox", &Make<CCheckBoxPlugin>},
    {u"RadioButton", &Make<CRadioButtonPlugin>},
    {u"Data", &Make<CDlgPluginData>},
    {u"Generic", &Make<CDlgPluginGeneric>},
    {u"Smart", &Make<CSmartDialogPlugin>},
    {u"ExtraSize", &Make<CSmartDialogPlugin>},
    {u"Rect", &Make<CDlgPluginRect>},
    {u"GradientSeparator", &Make<CGradientSeparatorPlugin>},
    {u"SmartText", &Make<CSmartTextPlugin>},
    {u"Frame", &Make<CDlgPluginFrame>},
    {u"FrameWithBackground", &Make<CDlgPluginFrameWithBackground>},
    {u"FrameWithBackgroundClickable", &Make<CDlgPluginFrameWithBackgroundClickable>},
    {u"Separator", &Make<CDlgPluginSeparator>},
    {u"Menu", [] () -> IDialogPlugin* { return new CDlgPluginAction(DIALOG_EVENT_COMMAND, true); }},
    {u"Form", &Make<CForm>},
    {u"SmartForm", &Make<CSmartFormPlugin>},
    {u"ScrollList", &Make<CScrollListPlugin>},
    {u"NavigationList", &Make<CNavigationListPlugin>},
    {u"ClipList", &Make<CClipListPlugin>},
    {u"PopupList", &Make<CPopupListPlugin>},
    {u"ScrollBar", [] () -> IDialogPlugin* { return new CWthScrollBarPlugin(true); }},
    {u"Launcher", &Make<CLauncherPlugin>},
    {u"Time", &Make<CTimePlugin>},
};

}  // namespace

IDialogPlugin* CreatePlugin(LPCWSTR name) {
  for (const ENGINE_PLUGIN& entry : kEnginePlugins) {
    if (wcscmp(entry.name, name) == 0) return entry.create();
  }
  // A name that is neither built in nor reserved yields null without taking the lock.
  if (!Reserved(kRegisteredPlugins, name)) return nullptr;
  CCreatorTable& table = Creators();
  // The creator is copied out under the lock and called after it is released. A creator may
  // therefore create or register again without deadlocking on the non-recursive mutex.
  PluginCreator creator;
  {
    std::lock_guard<std::mutex> lock(table.lock);
    const auto found = table.plugins.find(name);
    if (found != table.plugins.end()) creator = found->second;
  }
  // A reserved name with no creator registered yields null.
  return creator ? creator() : nullptr;
}

IDialogObject* CreateDialogObject(LPCWSTR name) {
  if (!Reserved(kRegisteredDialogs, name)) return nullptr;
  CCreatorTable& table = Creators();
  DialogObjectCreator creator;
  {
    std::lock_guard<std::mutex> lock(table.lock);
    const auto found = table.dialogs.find(name);
    if (found != table.dialogs.end()) creator = found->second;
  }
  return creator ? creator() : nullptr;
}

// A null creator removes the name's entry, and a second registration replaces the first. The
// result is false only for a null or unreserved name.
bool RegisterPluginCreator(LPCWSTR name, PluginCreator creator) {
  if (!name || !Reserved(kRegisteredPlugins, name)) return false;
  CCreatorTable& table = Creators();
  std::lock_guard<std::mutex> lock(table.lock);
  if (creator) {
    table.plugins[name] = std::move(creator);
  } else {
    table.plugins.erase(name);
  }
  return true;
}

bool RegisterDialogObjectCreator(LPCWSTR name, DialogObjectCreator creator) {
  if (!name || !Reserved(kRegisteredDialogs, name)) return false;
  CCreatorTable& table = Creators();
  std::lock_guard<std::mutex> lock(table.lock);
  if (creator) {
    table.dialogs[name] = std::move(creator);
  } else {
    table.dialogs.erase(name);
  }
  return true;
}

CComPtr<IUnknown> CPluginFactoryImpl::Create(LPCWSTR className) {
  if (!className) throw CQorException(E_INVALIDARG);
  static const char16_t kPluginPrefix[] = u"Qor.LSP.";
  static const char16_t kDialogPrefix[] = u"Qor.Dialog.";
  CComPtr<IUnknown> result;
  // 8 is the length of "Qor.LSP." and 11 the length of "Qor.Dialog.", so "Qor.LSP.Time" looks up
  // "Time". Any other prefix returns an empty pointer rather than throwing.
  if (wcsncmp(className, kPluginPrefix, 8) == 0) {
    if (IDialogPlugin* plugin = CreatePlugin(className + 8)) {
      // temporary holds the new object through the query and lets go at the block's end. result
      // keeps only the reference that QueryInterface added.
      const CComPtr<IDialogPlugin> temporary(plugin);
      plugin->QueryInterface(IID_IUnknown, result.OutVoid());
    }
  } else if (wcsncmp(className, kDialogPrefix, 11) == 0) {
    if (IDialogObject* object = CreateDialogObject(className + 11)) {
      const CComPtr<IDialogObject> temporary(object);
      object->QueryInterface(IID_IUnknown, result.OutVoid());
    }
  }
  return result;
}

}  // namespace XmlLayouts
