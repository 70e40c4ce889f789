// A small XML reader for the little documents the suite downloads or ships (setup file,
// current observations, image indexes).
//
// It parses an 8-bit, zero-terminated buffer in place: names, texts and attribute values are
// terminated inside the buffer and the tree points into it. The buffer must outlive the tree
// and is changed by parsing, so it can't be parsed twice. Entities and character references are
// left as written; DOCTYPE and CDATA are not understood; end tags must match their start tags.
#pragma once

#include "maps/string_ptr_map.h"

#include <win/cstring.h>
#include <win/types.h>

#include <memory>
#include <vector>

class CSimpleXmlNode {
 public:
  typedef CStringPtrMap<char, const char*> CAttributeMap;

  CSimpleXmlNode() : m_attributes(TRUE) {}
  virtual ~CSimpleXmlNode() = default;
  CSimpleXmlNode(const CSimpleXmlNode&) = delete;
  CSimpleXmlNode& operator=(const CSimpleXmlNode&) = delete;

  // Element name; null for a text node.
  const char* GetName() const { return m_name; }
  // Leading text of an element (text after a child becomes a text node), or a text node's text;
  // null when there is none.
  const char* GetText() const { return m_text; }
  CSimpleXmlNode* GetParent() const { return m_parent; }
  size_t GetChildCount() const { return m_children.size(); }
  CSimpleXmlNode* GetChild(size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
  }
  const CAttributeMap& GetAttributes() const { return m_attributes; }

  // This node when its name is `name`, else the first child of that name; with `recursive`,
  // depth-first through the children (first match wins). Null or empty name gives null.
  CSimpleXmlNode* FindChild(const char* name, BOOL recursive);
  // Value of an attribute, or null (null or empty name gives null).
  const char* GetAttribute(const char* name) const;

 private:
  friend class CSimpleXmlParser;

  const char* m_name = nullptr;
  const char* m_text = nullptr;
  CSimpleXmlNode* m_parent = nullptr;
  std::vector<std::unique_ptr<CSimpleXmlNode>> m_children;
  CAttributeMap m_attributes;
};

class CSimpleXmlDocument {
 public:
  CSimpleXmlDocument() = default;
  CSimpleXmlDocument(const CSimpleXmlDocument&) = delete;
  CSimpleXmlDocument& operator=(const CSimpleXmlDocument&) = delete;

  // Parses the buffer in place into a new tree; 0 on any syntax error (no tree is left then, and
  // the buffer is partly overwritten).
  BOOL Load(char* buffer);
  CSimpleXmlNode* GetRoot() const { return m_root.get(); }

 private:
  std::unique_ptr<CSimpleXmlNode> m_root;
};

// An 8-bit value converted from the ANSI code page; null or empty gives the empty string.
CString CStringFromAnsi(const char* text);
