// The layout variant of the value reader: scaled points, rectangles and fonts, and the layout
// elements stored under fixed identifiers.
#include "com/qor_exception.h"
#include "dialog_script.h"
#include "screen_facts.h"

#include <cstring>

using namespace qor::layout;

namespace XmlLayouts {

RECT CLayoutDataProcessor::ScaleRect(const RECT& rect) const {
  // Document values are at 96 dpi. With scaling on, each coordinate is multiplied by the screen
  // dpi over 96, so a left of 10 at 192 dpi becomes 20.
  if (!m_scale) return rect;
  const ScreenFacts screen = GetScreenFacts();
  return RECT{MulDivNearest(rect.left, screen.dpiX, 96), MulDivNearest(rect.top, screen.dpiY, 96),
              MulDivNearest(rect.right, screen.dpiX, 96), MulDivNearest(rect.bottom, screen.dpiY, 96)};
}

void CLayoutDataProcessor::ReadPoint(const pugi::xml_node& element, POINT& point) {
  CXmlDataProcessor::ReadPoint(element, point);
  if (!m_scale) return;
  const ScreenFacts screen = GetScreenFacts();
  point.x = MulDivNearest(point.x, screen.dpiX, 96);
  point.y = MulDivNearest(point.y, screen.dpiY, 96);
}

void CLayoutDataProcessor::ReadRect(const pugi::xml_node& element, RECT& rect) {
  CXmlDataProcessor::ReadRect(element, rect);
  rect = ScaleRect(rect);
}

void CLayoutDataProcessor::ReadFont(const pugi::xml_node& element, CSharedFont& font,
                                   COLORREF* colour, int weight, bool) {
  // The trailing flag is ignored: whether the font size is scaled always follows this processor's
  // own setting.
  CXmlDataProcessor::ReadFont(element, font, colour, weight, m_scale);
}

void CLayoutDataProcessor::ReadElement(const char* tag, const pugi::xml_node& element,
                                       CDataBag& bag) {
  if (std::strcmp(tag, "BoundRect") == 0 || std::strcmp(tag, "DialogRect") == 0) {
    RECT rect;
    ReadRect(element, rect);
    // The first letter tells the two tags of each pair apart: B for BoundRect and D for DialogRect
    // here, and C and L for the points below.
    AddDataBagRect(bag, DataBagId(tag[0] == 'B' ? LAYOUT_ID_BOUND_RECT : LAYOUT_ID_DIALOG_RECT), rect);
  } else if (std::strcmp(tag, "Center") == 0 || std::strcmp(tag, "LeftTop") == 0) {
    POINT point;
    ReadPoint(element, point);
    AddDataBagPoint(bag, DataBagId(tag[0] == 'C' ? LAYOUT_ID_CENTER : LAYOUT_ID_LEFT_TOP), point);
  } else if (std::strcmp(tag, "ScrollY") == 0) {
    int value = 0;
    if (const pugi::xml_attribute attribute = element.attribute("Value")) {
      // Auto gives 2 and On gives 1, both compared without case. Any other text gives 1 only when
      // it reads as a nonzero decimal, so Off, 0, text that is not a number, or a missing Value
      // all give 0.
      if (EqualsNoCase(attribute.value(), "Auto")) {
        value = 2;
      } else if (EqualsNoCase(attribute.value(), "On")) {
        value = 1;
      } else {
        int number = 0;
        value = TryScanDecimal(attribute.value(), number) && number != 0 ? 1 : 0;
      }
    }
    AddDataBagInt(bag, DataBagId(LAYOUT_ID_SCROLL_Y), value);
  } else if (std::strcmp(tag, "DefaultFont") == 0) {
    CSharedFont own, bold, normal;
    COLORREF colour = 0;
    // The element is read three times: as written with its colour (weight argument 0), then forced
    // to weight 700, then to weight 400. This stores the plain, bold and normal variants side by
    // side.
    ReadFont(element, own, &colour, 0, m_scale);
    ReadFont(element, bold, nullptr, 700, m_scale);
    ReadFont(element, normal, nullptr, 400, m_scale);
    AddDataBagFont(bag, DataBagId(LAYOUT_ID_FONT), own);
    AddDataBagFont(bag, DataBagId(LAYOUT_ID_FONT_BOLD), bold);
    AddDataBagFont(bag, DataBagId(LAYOUT_ID_FONT_NORMAL), normal);
    AddDataBagInt(bag, DataBagId(LAYOUT_ID_FONT_COLOR), static_cast<int>(colour));
  }
}

}  // namespace XmlLayouts
