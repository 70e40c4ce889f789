// The factories that keep what they made: skins by name, and layout scripts read from the
// "layouts" skin.
#include "factories.h"

#include "com/qor_exception.h"

#include <win/text.h>

#include <pugixml.hpp>

namespace XmlLayouts {

CRefPtr<UniformSkin::CSkin> CUniformSkinFactoryImpl::Create(LPCWSTR name) {
  if (!name) throw CQorException(E_INVALIDARG);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const auto found = m_skins.find(CString(name));
  if (found != m_skins.end()) return found->second;
  CString file(name);
  file += u".dat";
  // The archive is opened by the first read: a skin of a missing file exists and fails reads.
  CRefPtr<UniformSkin::CSkin> skin(new UniformSkin::CSkin(new CZipDataReader2(GetSkinFolder(file))));
  m_skins[CString(name)] = skin;
  return skin;
}

void CUniformSkinFactoryImpl::Clear() {
  std::map<CString, CRefPtr<UniformSkin::CSkin>, NoCaseLess> dropped;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  dropped.swap(m_skins);
}

namespace {

// Well-formed UTF-8, as the conversion to wide text would demand.
bool IsUtf8(const std::vector<BYTE>& bytes) {
  if (bytes.empty()) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, reinterpret_cast<LPCSTR>(bytes.data()),
                             static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

CRefPtr<CDialogScript> ReadScript(LPCWSTR name) {
  const CRefPtr<CUniformSkinFactory> skins = GetSkinFactory();
  if (!skins) CQorException::ThrowCheckFailed();
  const CRefPtr<UniformSkin::CSkin> skin = skins->Create(u"layouts");
  if (!skin) CQorException::ThrowCheckFailed();
  CString file(name);
  file += u".xml";
  CSharedBytes bytes;
  {
    CSkinReadScope scope(skin.Get(), false, false);
    if (!skin->GetFile(file, bytes, true) || !bytes) CQorException::ThrowCheckFailed();
  }
  if (!IsUtf8(*bytes)) CQorException::ThrowCheckFailed();
  pugi::xml_document document;
  if (!document.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8))
    CQorException::ThrowCheckFailed();
  return LoadDialogScript(document);
}

}  // namespace

CRefPtr<CDialogScript> CDialogScriptFactoryImpl::Create(LPCWSTR name) {
  if (!name) return {};
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const auto found = m_scripts.find(CString(name));
  if (found != m_scripts.end()) return found->second;
  try {
    CRefPtr<CDialogScript> script = ReadScript(name);
    if (script) m_scripts[CString(name)] = script;
    return script;
  } catch (const CQorException&) {
    return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace XmlLayouts
