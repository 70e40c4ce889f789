#include "layout_entries.h"

#include "com/qor_exception.h"
#include "data_bag.h"
#include "dialog_script.h"
#include "screen_facts.h"
#include "skin.h"
#include "zip_data_reader.h"

#include <win/cstring.h>
#include <win/gdi.h>

#include <pugixml.hpp>

namespace qor::test {
namespace {

using namespace XmlLayouts;

// The screen's task bar, in 96-dpi units, above the program's window.
constexpr int kTaskBarHeight = 26;

// Sets the facts of the screen for the engine in this process for as long as it lives.
class ScreenFactsScope {
 public:
  ScreenFactsScope(int width, int height, int dpi) {
    layout::ScreenFacts facts;
    facts.width = width, facts.height = height, facts.dpiX = facts.dpiY = dpi;
    layout::SetScreenFacts(facts);
  }
  ~ScreenFactsScope() { layout::ResetScreenFacts(); }
  ScreenFactsScope(const ScreenFactsScope&) = delete;
  ScreenFactsScope& operator=(const ScreenFactsScope&) = delete;
};

CRefPtr<CDialogScript> ReadDocument(const char16_t* document) {
  const CRefPtr<UniformSkin::CSkin> archive(
      new UniformSkin::CSkin(new CZipDataReader2(u"\\Program Files\\Qor Weather\\skins\\default\\layouts.dat")));
  CSharedBytes bytes;
  {
    CSkinReadScope scope(archive.Get(), false, false);
    if (!archive->GetFile(CString(document) + u".xml", bytes, false) || !bytes) return {};
  }
  pugi::xml_document xml;
  if (!xml.load_buffer(bytes->data(), bytes->size(), pugi::parse_default, pugi::encoding_utf8)) return {};
  return LoadDialogScript(xml);
}

}  // namespace

bool LayoutEntryOnScreen(const char16_t* document, const char16_t* entry, int width, int height, int dpi, RECT* rect) {
  const ScreenFactsScope screen(width, height, dpi);
  try {
    const CRefPtr<CDialogScript> script = ReadDocument(document);
    CString chosen;
    if (!script || !script->m_rules || !script->m_layouts || !script->m_rules->Evaluate(nullptr, chosen)) return false;
    const CLayout* layout = script->m_layouts->Find(chosen);
    if (!layout) return false;
    for (const auto& plugin : layout->m_plugins) {
      if (plugin->m_name.CompareNoCase(entry) != 0) continue;
      if (!GetDataBagRect(plugin->m_bag, DataBagId(LAYOUT_ID_BOUND_RECT), *rect)) return false;
      OffsetRect(rect, 0, layout::MulDivNearest(kTaskBarHeight, dpi, 96));
      return true;
    }
  } catch (const CQorException&) {
  }
  return false;
}

std::string TapEntry(const char16_t* document, const char16_t* entry, int width, int height, int dpi) {
  RECT rect{};
  if (!LayoutEntryOnScreen(document, entry, width, height, dpi, &rect)) return "no such entry";
  return "tap " + std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2);
}

}  // namespace qor::test
