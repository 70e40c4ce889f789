/*
 * Finds elements and attributes by exact, case-sensitive name.
 */
#include "xml/simple_xml.h"

#include <cstring>

CSimpleXmlNode* CSimpleXmlNode::FindChild(const char* name, BOOL recursive) {
  if (!name || !*name) return nullptr;
  if (m_name && std::strcmp(m_name, name) == 0) return this;
  for (const auto& child : m_children) {
    if (child->m_name && std::strcmp(child->m_name, name) == 0) return child.get();
    if (recursive) {
      // The call checks the child's own name again, then its subtree, so a match under an earlier
      // child wins over a later sibling.
      if (CSimpleXmlNode* found = child->FindChild(name, TRUE)) return found;
    }
  }
  return nullptr;
}

const char* CSimpleXmlNode::GetAttribute(const char* name) const {
  if (!name || !*name) return nullptr;
  const char* value = nullptr;
  return m_attributes.Lookup(name, value) ? value : nullptr;
}
