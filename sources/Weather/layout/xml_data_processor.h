// Reads typed values from XML elements into data bags. The base reader knows Int, String,
// Point, Rect, Color and Font; skins and layouts add their own elements through ReadElement.
// Readers throw CQorException (0x84000001) for a missing or malformed attribute; LoadDataBag
// skips that one child and goes on.
#pragma once

#include "data_bag.h"

#include <pugixml.hpp>

class CXmlDataProcessor {
 public:
  CXmlDataProcessor() = default;
  virtual ~CXmlDataProcessor() = default;

  virtual void ReadInt(const pugi::xml_node& element, int& value);
  virtual void ReadString(const pugi::xml_node& element, CString& text);
  virtual void ReadPoint(const pugi::xml_node& element, POINT& point);
  virtual void ReadRect(const pugi::xml_node& element, RECT& rect);
  // "x,y,width,height" into left, top, right, bottom.
  virtual void ParseRect(const char* text, RECT& rect);
  virtual void ReadColor(const pugi::xml_node& element, COLORREF& colour);
  // colour may be null; weight 0 takes the element's Bold attribute.
  virtual void ReadFont(const pugi::xml_node& element, CSharedFont& font, COLORREF* colour,
                        int weight, bool scale);
  virtual void ReadElement(const char* tag, const pugi::xml_node& element, CDataBag& bag);
};

void LoadDataBag(CXmlDataProcessor& processor, const pugi::xml_node& element, CDataBag& bag);

namespace qor::layout {

// "%d" and "%x" of an attribute's text; both throw CQorException when no number is there.
int ScanDecimal(const char* text);
DWORD ScanHex(const char* text);
// Decimal text to a number, or false (no exception) when the text holds none.
bool TryScanDecimal(const char* text, int& value);
CString Utf8Text(const char* text);
bool EqualsNoCase(const char* a, const char* b);

}  // namespace qor::layout
