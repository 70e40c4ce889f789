// Fuzz entry for layout documents: the bytes parsed as XML and read into layouts and rules, the
// chosen layout's entries walked.
#include "com/qor_exception.h"
#include "dialog_script.h"

#include <pugixml.hpp>

#include <cstdint>
#include <new>

using namespace XmlLayouts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pugi::xml_document document;
  document.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
  try {
    CRefPtr<CDialogScript> script = LoadDialogScript(document);
    CString name;
    if (script && script->m_rules->Evaluate(nullptr, name)) {
      if (CLayout* layout = script->m_layouts->Find(name)) {
        volatile size_t entries = layout->m_plugins.size();
        (void)entries;
      }
    }
  } catch (const CQorException&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
