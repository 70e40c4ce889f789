// The global factory slots and the factories that cache nothing: environment and skin folder.
#include "factories.h"
#include "screen_facts.h"

#include "config/app_path.h"

#include <win/text.h>

namespace XmlLayouts {

namespace {

// Holds one factory behind a mutex; each Get hands out its own counted reference, so a caller
// keeps the factory alive even after the slot is changed.
template <class T>
class CFactorySlot {
 public:
  void Set(T* factory) {
    CRefPtr<T> previous;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The old factory moves into previous, which is destroyed only after the lock is released,
      // so its release and any destructor it triggers happen outside the lock.
      previous = m_factory;
      m_factory = factory;
    }
  }
  CRefPtr<T> Get() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_factory;
  }

 private:
  std::mutex m_lock;
  CRefPtr<T> m_factory;
};

CFactorySlot<CUniformSkinFactory>& SkinSlot() {
  // Function-local statics are built on first use, with thread-safe initialisation.
  static CFactorySlot<CUniformSkinFactory> slot;
  return slot;
}
CFactorySlot<CPluginFactory>& PluginSlot() {
  static CFactorySlot<CPluginFactory> slot;
  return slot;
}
CFactorySlot<CEnviromentFactory>& EnvironmentSlot() {
  static CFactorySlot<CEnviromentFactory> slot;
  return slot;
}
CFactorySlot<CDialogScriptFactory>& ScriptSlot() {
  static CFactorySlot<CDialogScriptFactory> slot;
  return slot;
}

}  // namespace

void SetSkinFactory(CUniformSkinFactory* factory) { SkinSlot().Set(factory); }
void ClearSkinFactory() { SkinSlot().Set(nullptr); }
CRefPtr<CUniformSkinFactory> GetSkinFactory() { return SkinSlot().Get(); }
void SetPluginFactory(CPluginFactory* factory) { PluginSlot().Set(factory); }
void ClearPluginFactory() { PluginSlot().Set(nullptr); }
CRefPtr<CPluginFactory> GetPluginFactory() { return PluginSlot().Get(); }
void SetEnvironmentFactory(CEnviromentFactory* factory) { EnvironmentSlot().Set(factory); }
void ClearEnvironmentFactory() { EnvironmentSlot().Set(nullptr); }
CRefPtr<CEnviromentFactory> GetEnvironmentFactory() { return EnvironmentSlot().Get(); }
void SetDialogScriptFactory(CDialogScriptFactory* factory) { ScriptSlot().Set(factory); }
void ClearDialogScriptFactory() { ScriptSlot().Set(nullptr); }
CRefPtr<CDialogScriptFactory> GetDialogScriptFactory() { return ScriptSlot().Get(); }

// The name is ignored and each call builds a fresh bag. On a double screen both sizes are halved,
// e.g. 480 by 640 becomes 240 by 320.
CRefPtr<CEnviroment> CEnviromentFactoryImpl::Create(LPCWSTR) {
  const qor::layout::ScreenFacts screen = qor::layout::GetScreenFacts();
  const int divisor = qor::layout::IsDoubleScreen() ? 2 : 1;
  CRefPtr<CEnviroment> environment(new CEnviroment);
  AddDataBagInt(environment->m_bag, u"$cx", screen.width / divisor);
  AddDataBagInt(environment->m_bag, u"$cy", screen.height / divisor);
  return environment;
}

// _wcsicmp ignores case, so "Default" and "default" share one cache entry.
bool NoCaseLess::operator()(const CString& a, const CString& b) const { return _wcsicmp(a, b) < 0; }

CString GetSkinFolder(LPCWSTR fileName) {
  CString path = GetAppPath();
  path += u"skins\\default\\";
  path += fileName;
  return path;
}

}  // namespace XmlLayouts

CRefPtr<UniformSkin::CSkin> GetSkinByName(LPCWSTR name) {
  // Null and empty names return null without consulting the factory.
  if (!name || !*name) return {};
  const CRefPtr<XmlLayouts::CUniformSkinFactory> factory = XmlLayouts::GetSkinFactory();
  if (!factory) return {};
  return factory->Create(name);
}
