// Layout documents: named layouts of plugin entries, with inheritance between layouts, and the
// rule tree that picks a layout for the screen, the platform and the dialog's values.
#pragma once

#include "IDialogDataSource.h"
#include "base_ref_count.h"
#include "data_bag.h"
#include "xml_data_processor.h"

#include <vector>

namespace XmlLayouts {

// Identifiers under which layout attributes are stored in the entries' bags.
enum : unsigned {
  LAYOUT_ID_BOUND_RECT = 1,
  LAYOUT_ID_LEFT_TOP = 2,
  LAYOUT_ID_CENTER = 3,
  LAYOUT_ID_CLASS = 4,
  LAYOUT_ID_NAME = 5,
  LAYOUT_ID_SKIN = 6,
  LAYOUT_ID_BOLD_FONT = 7,
  LAYOUT_ID_FONT = 8,
  LAYOUT_ID_FONT_BOLD = 9,
  LAYOUT_ID_FONT_NORMAL = 10,
  LAYOUT_ID_FONT_COLOR = 11,
  LAYOUT_ID_ID = 12,
  LAYOUT_ID_DIALOG_RECT = 13,
  LAYOUT_ID_SCROLL_Y = 14,
};

class CPluginData : public CBaseRefCount {
 public:
  CPluginData(const CString& name, const CDataBag& bag) : m_name(name), m_bag(bag) {}
  CString m_name;
  CDataBag m_bag;
};

class CLayout : public CBaseRefCount {
 public:
  explicit CLayout(const CString& name) : m_name(name) {}
  CString m_name;
  std::vector<CRefPtr<CPluginData>> m_plugins;
  int m_scrollY = 0;
};

class CLayouts : public CBaseRefCount {
 public:
  // The last layout of that name (case-insensitive), or null.
  CLayout* Find(LPCWSTR name) const;
  std::vector<CRefPtr<CLayout>> m_items;
};

class CCondBase : public CBaseRefCount {
 public:
  // True with the chosen layout name; siblings read earlier are tried first.
  virtual bool Evaluate(IDialogDataSource* source, CString& layoutName);

  CRefPtr<CCondBase> m_child;    // the most recently read child
  CRefPtr<CCondBase> m_sibling;  // the node read just before this one

 protected:
  virtual bool Holds(IDialogDataSource*) { return true; }
};

class CCondScreen : public CCondBase {
 public:
  CCondScreen(int width, int height) : m_width(width), m_height(height) {}
  int m_width, m_height;

 protected:
  bool Holds(IDialogDataSource* source) override;
};

class CCondPlatform : public CCondBase {
 public:
  explicit CCondPlatform(bool matches) : m_matches(matches) {}
  bool m_matches;

 protected:
  bool Holds(IDialogDataSource*) override { return m_matches; }
};

class CCondValue : public CCondBase {
 public:
  CCondValue(const CString& name, const CString& expected) : m_name(name), m_expected(expected) {}
  CString m_name, m_expected;

 protected:
  bool Holds(IDialogDataSource* source) override;
};

class CCondLayout : public CCondBase {
 public:
  explicit CCondLayout(const CString& name) : m_layoutName(name) {}
  bool Evaluate(IDialogDataSource* source, CString& layoutName) override;
  CString m_layoutName;
};

class CDialogScript : public CBaseRefCount {
 public:
  CDialogScript(CLayouts* layouts, CCondBase* rules) : m_layouts(layouts), m_rules(rules) {}
  CRefPtr<CLayouts> m_layouts;
  CRefPtr<CCondBase> m_rules;
};

// Reads layout values; with the scale flag, lengths follow the screen's density.
class CLayoutDataProcessor : public CXmlDataProcessor {
 public:
  explicit CLayoutDataProcessor(bool scale) : m_scale(scale) {}
  void ReadPoint(const pugi::xml_node& element, POINT& point) override;
  void ReadRect(const pugi::xml_node& element, RECT& rect) override;
  void ReadFont(const pugi::xml_node& element, CSharedFont& font, COLORREF* colour, int weight,
                bool scale) override;
  void ReadElement(const char* tag, const pugi::xml_node& element, CDataBag& bag) override;

  bool Scales() const { return m_scale; }
  RECT ScaleRect(const RECT& rect) const;

 private:
  bool m_scale;
};

// Reads the rule children of an element into parent.
void ReadRules(const pugi::xml_node& element, CCondBase& parent);

// Throws CQorException when the script can't be built (E_OUTOFMEMORY for memory).
CRefPtr<CDialogScript> LoadDialogScript(const pugi::xml_node& document);

}  // namespace XmlLayouts
