// The rule tree: conditions on the screen, the platform and the dialog's values that lead to a
// layout name.
#include "dialog_script.h"
#include "screen_facts.h"

#include <win/text.h>

#include <cstring>

using namespace qor::layout;

namespace XmlLayouts {

bool CCondBase::Evaluate(IDialogDataSource* source, CString& layoutName) {
  // Siblings are tried first. ReadRules puts each new node in front of the earlier ones, so for
  // children A then B the parent's chain is B with sibling A. B asks A first, so rules are tried
  // in document order.
  if (m_sibling && m_sibling->Evaluate(source, layoutName)) return true;
  if (!Holds(source)) return false;
  // When the condition holds, the answer is its children's; a holding condition without children
  // yields no layout.
  return m_child && m_child->Evaluate(source, layoutName);
}

bool CCondLayout::Evaluate(IDialogDataSource*, CString& layoutName) {
  layoutName = m_layoutName;
  return true;
}

bool CCondScreen::Holds(IDialogDataSource*) {
  const ScreenFacts screen = GetScreenFacts();
  if (screen.width == m_width && screen.height == m_height) return true;
  if (!screen.pocketPC || screen.dpiX <= 0 || screen.dpiY <= 0) return false;
  // A PocketPC screen also matches by its size at 96 dpi, so 480 x 640 pixels at 192 dpi match a
  // condition of 240 x 320.
  return MulDivNearest(screen.width, 96, screen.dpiX) == m_width &&
         MulDivNearest(screen.height, 96, screen.dpiY) == m_height;
}

bool CCondValue::Holds(IDialogDataSource* source) {
  if (!source) return false;
  BSTR value = nullptr;
  const HRESULT hr = source->GetString(m_name, &value);
  // A null string counts as empty, and the match is case-sensitive. A failed lookup never matches.
  const bool equal = SUCCEEDED(hr) && wcscmp(value ? value : u"", m_expected) == 0;
  SysFreeString(value);
  return equal;
}

void ReadRules(const pugi::xml_node& element, CCondBase& parent) {
  const bool pocketPC = GetScreenFacts().pocketPC;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const char* tag = child.name();
    CRefPtr<CCondBase> node;
    if (std::strcmp(tag, "Default") == 0) {
      node = new CCondBase;
    } else if (std::strcmp(tag, "Condition") == 0) {
      node = new CCondValue(Utf8Text(child.attribute("Name").value()),
                            Utf8Text(child.attribute("Value").value()));
    } else if (std::strcmp(tag, "ScreenCondition") == 0) {
      int width = 0, height = 0;
      if (!TryScanDecimal(child.attribute("Width").value(), width)) width = 0;
      if (!TryScanDecimal(child.attribute("Height").value(), height)) height = 0;
      node = new CCondScreen(width, height);
    } else if (std::strcmp(tag, "PlatformCondition") == 0) {
      const char* platform = child.attribute("Platform").value();
      // The condition holds when Platform names the current platform, compared without case.
      node = new CCondPlatform(EqualsNoCase(platform, pocketPC ? "PocketPC" : "Smartphone"));
    } else if (std::strcmp(tag, "UseLayout") == 0) {
      // UseLayout ends the reading of this element's children and replaces any condition chain
      // read before it.
      parent.m_child = new CCondLayout(Utf8Text(child.attribute("Name").value()));
      return;
    } else {
      continue;
    }
    ReadRules(child, *node);
    node->m_sibling = parent.m_child;
    parent.m_child = node;
  }
}

}  // namespace XmlLayouts
