// Layout documents into layouts of plugin entries: shared base values, inheritance between
// layouts, per-plugin attributes under fixed identifiers.
#include "com/qor_exception.h"
#include "dialog_script.h"
#include "screen_facts.h"

#include <win/text.h>

#include <cstring>
#include <new>

using namespace qor::layout;

namespace XmlLayouts {
namespace {

// Upper bound on the entries of one layout. ReadLayouts throws a check failure rather than pass
// it.
constexpr size_t kMaxPluginsPerLayout = 1024;

// Attributes of General and Plugin elements, then their child values.
void ReadEntry(const pugi::xml_node& element, CDataBag& bag, CLayoutDataProcessor& processor) {
  const char* skinAttribute = "Skin";
  // Screen-specific skins are chosen only when values are scaled. DoubleSkin is checked last, so
  // it wins when both screen tests hold.
  if (processor.Scales()) {
    if (IsMiddleScreen() && element.attribute("MiddleSkin")) skinAttribute = "MiddleSkin";
    if (IsDoubleScreen() && element.attribute("DoubleSkin")) skinAttribute = "DoubleSkin";
  }
  if (const pugi::xml_attribute skin = element.attribute(skinAttribute))
    AddDataBagString(bag, DataBagId(LAYOUT_ID_SKIN), Utf8Text(skin.value()));
  if (const pugi::xml_attribute cls = element.attribute("Class"))
    AddDataBagString(bag, DataBagId(LAYOUT_ID_CLASS), Utf8Text(cls.value()));
  if (const pugi::xml_attribute bound = element.attribute("BoundRect")) {
    try {
      RECT rect;
      processor.ParseRect(bound.value(), rect);
      AddDataBagRect(bag, DataBagId(LAYOUT_ID_BOUND_RECT), processor.ScaleRect(rect));
    } catch (const CQorException&) {
      // a malformed rectangle is skipped
    }
  }
  if (const pugi::xml_attribute id = element.attribute("ID")) {
    int value = 0;
    if (TryScanDecimal(id.value(), value)) AddDataBagInt(bag, DataBagId(LAYOUT_ID_ID), value);
  }
  // BoldFont gives 0 only for the text n, compared without case; any other value gives 1.
  if (const pugi::xml_attribute bold = element.attribute("BoldFont"))
    AddDataBagInt(bag, DataBagId(LAYOUT_ID_BOLD_FONT), EqualsNoCase(bold.value(), "n") ? 0 : 1);
  LoadDataBag(processor, element, bag);
}

CRefPtr<CLayouts> ReadLayouts(const pugi::xml_node& layoutsElement) {
  const bool pocketPC = GetScreenFacts().pocketPC;
  CRefPtr<CLayouts> layouts(new CLayouts);
  CDataBag top;
  int scrollYDefault = 0;
  if (const pugi::xml_node general = layoutsElement.child("General")) {
    CLayoutDataProcessor processor(pocketPC);
    ReadEntry(general, top, processor);
    if (!GetDataBagInt(top, DataBagId(LAYOUT_ID_SCROLL_Y), scrollYDefault)) scrollYDefault = 0;
  }
  for (pugi::xml_node element = layoutsElement.child("Layout"); element;
       element = element.next_sibling("Layout")) {
    // The layout is listed before its Plugins are read, so an Extends naming the layout itself
    // finds it through Find.
    CRefPtr<CLayout> layout(new CLayout(Utf8Text(element.attribute("Name").value())));
    layout->m_scrollY = scrollYDefault;
    layouts->m_items.push_back(layout);
    int dontScale = 0;
    // Scaling needs a PocketPC screen and no nonzero DontScale. An unparsable or missing DontScale
    // leaves scaling on.
    const bool scale = pocketPC && !(TryScanDecimal(element.attribute("DontScale").value(), dontScale) && dontScale);
    CLayoutDataProcessor processor(scale);
    CDataBag own;
    const pugi::xml_node general = element.child("General");
    if (general) ReadEntry(general, own, processor);
    auto& entries = layout->m_plugins;
    for (pugi::xml_node plugins = element.child("Plugins"); plugins;
         plugins = plugins.next_sibling("Plugins")) {
      if (const pugi::xml_attribute extends = plugins.attribute("Extends")) {
        if (CLayout* base = layouts->Find(Utf8Text(extends.value()))) {
          const auto inherited = base->m_plugins;  // the layout may extend itself
          // Extending oneself (or a base twice, layout after layout) doubles the entries at each
          // step: a document that grows past any real screen's plugins is malformed.
          if (entries.size() + inherited.size() > kMaxPluginsPerLayout) CQorException::ThrowCheckFailed();
          // Inherited entries are appended after those already present, so the backward name
          // search below finds them before earlier entries of the same name.
          entries.insert(entries.end(), inherited.begin(), inherited.end());
        }
      }
      for (pugi::xml_node plugin = plugins.child("Plugin"); plugin;
           plugin = plugin.next_sibling("Plugin")) {
        const pugi::xml_attribute nameAttribute = plugin.attribute("Name");
        if (!nameAttribute) continue;
        const CString name = Utf8Text(nameAttribute.value());
        CRefPtr<CPluginData> entry;
        // The search runs from the end, so the last entry of that name, compared without case, is
        // the one overridden. A new CPluginData replaces the slot rather than being written to, so
        // the object still held by the layout it came from is not the one changed.
        for (size_t i = entries.size(); i-- > 0;) {
          if (_wcsicmp(entries[i]->m_name, name) == 0) {
            entry = new CPluginData(entries[i]->m_name, entries[i]->m_bag);
            entries[i] = entry;
            break;
          }
        }
        if (!entry) {
          if (entries.size() >= kMaxPluginsPerLayout) CQorException::ThrowCheckFailed();
          // A plugin seen for the first time starts from the top-level General values.
          entry = new CPluginData(name, top);
          entries.push_back(entry);
        }
        AddDataBagString(entry->m_bag, DataBagId(LAYOUT_ID_NAME), name);
        ReadEntry(plugin, entry->m_bag, processor);
      }
    }
    // The layout's own General values go onto every entry last, again through new entries, so
    // objects shared with other layouts are not the ones written to.
    if (general) {
      for (size_t i = entries.size(); i-- > 0;) {
        CRefPtr<CPluginData> copy(new CPluginData(entries[i]->m_name, entries[i]->m_bag));
        AddDataBagCollection(copy->m_bag, own);
        entries[i] = copy;
      }
    }
  }
  return layouts;
}

}  // namespace

CLayout* CLayouts::Find(LPCWSTR name) const {
  for (size_t i = m_items.size(); i-- > 0;) {
    // Searching backwards makes the latest layout of a name, compared without case, the one found.
    if (_wcsicmp(m_items[i]->m_name, name) == 0) return m_items[i].Get();
  }
  return nullptr;
}

CRefPtr<CDialogScript> LoadDialogScript(const pugi::xml_node& document) {
  try {
    const pugi::xml_node layoutsElement = document.child("Layouts");
    const CRefPtr<CLayouts> layouts = ReadLayouts(layoutsElement);
    CRefPtr<CCondBase> root(new CCondBase);
    if (layoutsElement) {
      // Rules is searched for at any depth below Layouts, and only the first match is read.
      // Without Layouts, the script gets empty layouts and an empty rule root.
      const pugi::xml_node rules = layoutsElement.find_node([](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::strcmp(node.name(), "Rules") == 0;
      });
      if (rules) ReadRules(rules, *root);
    }
    return CRefPtr<CDialogScript>(new CDialogScript(layouts.Get(), root.Get()));
  } catch (const std::bad_alloc&) {
    // Allocation failures anywhere in reading leave as a CQorException carrying E_OUTOFMEMORY;
    // other exceptions pass through unchanged.
    throw CQorException(E_OUTOFMEMORY);
  }
}

}  // namespace XmlLayouts
