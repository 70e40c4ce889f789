// The four factories through which the engine creates things by name: plugins and dialog
// objects, skins, layout scripts and the environment bag. The program installs one of each in
// a global slot at start-up; the engine only ever calls the installed one. Skins and scripts are
// cached by name (without case) for the program's life.
#pragma once

#include "IDialogObject.h"
#include "IDialogPlugin.h"
#include "com/com_ptr.h"
#include "dialog_script.h"
#include "skin.h"

#include <functional>
#include <map>
#include <mutex>

namespace XmlLayouts {

// The program-wide values that layout rules may read ("$cx", "$cy").
class CEnviroment : public CBaseRefCount {
 public:
  CDataBag m_bag;
};

template <class TProduct>
class CGenericFactory : public CBaseRefCount {
 public:
  virtual TProduct Create(LPCWSTR name) = 0;
  virtual void Clear() {}
};

typedef CGenericFactory<CComPtr<IUnknown>> CPluginFactory;
typedef CGenericFactory<CRefPtr<CEnviroment>> CEnviromentFactory;
typedef CGenericFactory<CRefPtr<UniformSkin::CSkin>> CUniformSkinFactory;
typedef CGenericFactory<CRefPtr<CDialogScript>> CDialogScriptFactory;

// "Qor.LSP.<name>" makes a plugin, "Qor.Dialog.<name>" a dialog object; names are exact.
// A null class name throws CQorException E_INVALIDARG.
class CPluginFactoryImpl : public CPluginFactory {
 public:
  CComPtr<IUnknown> Create(LPCWSTR className) override;
};

// Plugin by its short name, with no reference taken (null for an unknown name).
IDialogPlugin* CreatePlugin(LPCWSTR name);
// "City" or "Globe": the dialog objects of the program's screens, null otherwise.
IDialogObject* CreateDialogObject(LPCWSTR name);

// The plugins and dialog objects that the weather program and the globe implement are made by
// creators they register at start ("CityName", "Weather", "Globe"; dialogs "City", "Globe"). A
// creator returns a new object with no reference taken. False for a name that the engine's
// table does not reserve for them. A null creator removes the registration.
typedef std::function<IDialogPlugin*()> PluginCreator;
typedef std::function<IDialogObject*()> DialogObjectCreator;
bool RegisterPluginCreator(LPCWSTR name, PluginCreator creator);
bool RegisterDialogObjectCreator(LPCWSTR name, DialogObjectCreator creator);

class CEnviromentFactoryImpl : public CEnviromentFactory {
 public:
  CRefPtr<CEnviroment> Create(LPCWSTR name) override;
};

struct NoCaseLess {
  bool operator()(const CString& a, const CString& b) const;
};

class CUniformSkinFactoryImpl : public CUniformSkinFactory {
 public:
  CRefPtr<UniformSkin::CSkin> Create(LPCWSTR name) override;
  void Clear() override;

 private:
  std::recursive_mutex m_lock;
  std::map<CString, CRefPtr<UniformSkin::CSkin>, NoCaseLess> m_skins;
};

class CDialogScriptFactoryImpl : public CDialogScriptFactory {
 public:
  // Null (and nothing cached) when the script is missing or not well-formed.
  CRefPtr<CDialogScript> Create(LPCWSTR name) override;

 private:
  std::recursive_mutex m_lock;
  std::map<CString, CRefPtr<CDialogScript>, NoCaseLess> m_scripts;
};

// <AppPath>skins\default\<file>
CString GetSkinFolder(LPCWSTR fileName);

// The global slots. A setter takes a reference on the new factory and releases the old one.
void SetSkinFactory(CUniformSkinFactory* factory);
void ClearSkinFactory();
CRefPtr<CUniformSkinFactory> GetSkinFactory();
void SetPluginFactory(CPluginFactory* factory);
void ClearPluginFactory();
CRefPtr<CPluginFactory> GetPluginFactory();
void SetEnvironmentFactory(CEnviromentFactory* factory);
void ClearEnvironmentFactory();
CRefPtr<CEnviromentFactory> GetEnvironmentFactory();
void SetDialogScriptFactory(CDialogScriptFactory* factory);
void ClearDialogScriptFactory();
CRefPtr<CDialogScriptFactory> GetDialogScriptFactory();

}  // namespace XmlLayouts

// The skin of a name from the installed skin factory; null when there is no factory or name.
CRefPtr<UniformSkin::CSkin> GetSkinByName(LPCWSTR name);
