/*
 * Turns XML attribute text into ints, hex colours, strings, points, rectangles and fonts, and
 * fills a data bag from an element's children. The scan helpers parse the text and throw
 * CQorException where no number is found. The CXmlDataProcessor readers combine them with
 * RequiredAttribute, and LoadDataBag picks a reader by tag for each named child.
 */
#include "xml_data_processor.h"

#include "com/qor_exception.h"
#include "screen_facts.h"

#include <win/device_paths.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <new>
#include <strings.h>

namespace qor::layout {

// strtol skips leading blanks and stops at the first non-digit, so "12px" reads as 12; only null
// or digit-free text returns false, with value left as it was.
bool TryScanDecimal(const char* text, int& value) {
  if (!text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return false;
  value = static_cast<int>(v);
  return true;
}

int ScanDecimal(const char* text) {
  int value = 0;
  if (!TryScanDecimal(text, value)) CQorException::ThrowCheckFailed();
  return value;
}

// An optional 0x prefix is accepted and a leading '-' refused. The digits are kept as written, so
// "FF0000" becomes 0xFF0000 with no byte reordering.
DWORD ScanHex(const char* text) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (end == text || *text == '-') CQorException::ThrowCheckFailed();
  return static_cast<DWORD>(v);
}

CString Utf8Text(const char* text) {
  const std::u16string wide = qor::device::FromUtf8(text ? text : "");
  return CString(reinterpret_cast<LPCWSTR>(wide.c_str()), static_cast<int>(wide.size()));
}

bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace qor::layout

using namespace qor::layout;

namespace {

// A present but empty attribute yields empty text here and fails later in the number scanners.
const char* RequiredAttribute(const pugi::xml_node& element, const char* name) {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) CQorException::ThrowCheckFailed();
  return attribute.value();
}

}  // namespace

void CXmlDataProcessor::ReadInt(const pugi::xml_node& element, int& value) {
  value = ScanDecimal(RequiredAttribute(element, "Value"));
}

void CXmlDataProcessor::ReadString(const pugi::xml_node& element, CString& text) {
  text = Utf8Text(RequiredAttribute(element, "Value"));
}

void CXmlDataProcessor::ReadPoint(const pugi::xml_node& element, POINT& point) {
  point.x = ScanDecimal(RequiredAttribute(element, "X"));
  point.y = ScanDecimal(RequiredAttribute(element, "Y"));
}

namespace {

// An edge from a start and a size that must not wrap around.
int SumInRange(int start, int size) {
  // Summed in 64 bits and checked before narrowing: start 2147483600 with size 100 throws.
  const long long edge = static_cast<long long>(start) + size;
  if (edge < INT_MIN || edge > INT_MAX) CQorException::ThrowCheckFailed();
  return static_cast<int>(edge);
}

}  // namespace

void CXmlDataProcessor::ReadRect(const pugi::xml_node& element, RECT& rect) {
  const int x = ScanDecimal(RequiredAttribute(element, "X"));
  const int y = ScanDecimal(RequiredAttribute(element, "Y"));
  const int w = ScanDecimal(RequiredAttribute(element, "Width"));
  const int h = ScanDecimal(RequiredAttribute(element, "Height"));
  // Width and height become right and bottom: X 10 with Width 30 gives right 40.
  rect = RECT{x, y, SumInRange(x, w), SumInRange(y, h)};
}

void CXmlDataProcessor::ParseRect(const char* text, RECT& rect) {
  int v[4];
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const long long n = std::strtoll(p, &end, 10);
    // Each number must fit an int; blanks may precede a number but not a comma, and text after the
    // fourth number is ignored. "0,20,240,40" gives left 0, top 20, right 240, bottom 60.
    if (end == p || n < INT_MIN || n > INT_MAX) CQorException::ThrowCheckFailed();
    v[i] = static_cast<int>(n);
    p = end;
    if (i < 3) {
      if (*p != ',') CQorException::ThrowCheckFailed();
      ++p;
    }
  }
  rect = RECT{v[0], v[1], SumInRange(v[0], v[2]), SumInRange(v[1], v[3])};
}

void CXmlDataProcessor::ReadColor(const pugi::xml_node& element, COLORREF& colour) {
  colour = ScanHex(RequiredAttribute(element, "Value"));
}

void CXmlDataProcessor::ReadFont(const pugi::xml_node& element, CSharedFont& font,
                                 COLORREF* colour, int weight, bool scale) {
  const char* face = element.attribute("Face").value();
  int height = 0;
  // A missing HeightPxl reads as empty text, so it fails here like a zero or negative height.
  if (!TryScanDecimal(element.attribute("HeightPxl").value(), height) || height < 1)
    CQorException::ThrowCheckFailed();
  const ScreenFacts screen = GetScreenFacts();
  // The 96-dpi height is scaled to the screen's vertical dpi; large fonts then add one pixel per
  // 96 dpi (2 at 192 dpi) unless Fixed is y in any case.
  if (scale) height = MulDivNearest(height, screen.dpiY, 96);
  if (screen.largeFonts && !EqualsNoCase(element.attribute("Fixed").value(), "y"))
    height += (screen.dpiY + 48) / 96;
  const CString faceText = Utf8Text(face);
  // lfFaceName holds 32 WCHARs; at most 31 are copied into the zeroed struct, so the name stays
  // terminated.
  if (faceText.GetLength() < 1 || faceText.GetLength() > 31) CQorException::ThrowCheckFailed();
  LOGFONTW logFont{};
  // A negative height asks GDI for the character height rather than the cell height; 700 and 400
  // are bold and normal weight, charset 1 is DEFAULT_CHARSET, and quality 5 is ClearType and 0 the
  // default.
  logFont.lfHeight = -height;
  logFont.lfWeight = weight ? weight : (EqualsNoCase(element.attribute("Bold").value(), "y") ? 700 : 400);
  logFont.lfCharSet = 1;
  logFont.lfQuality = EqualsNoCase(element.attribute("ClearType").value(), "y") ? 5 : 0;
  std::memcpy(logFont.lfFaceName, faceText.GetString(), faceText.GetLength() * sizeof(WCHAR));
  COLORREF readColour = 0;
  // Parsed before the font is created and stored only after it, so a bad Color throws before any
  // font is made and leaves *colour unchanged.
  if (colour) readColour = ScanHex(RequiredAttribute(element, "Color"));
  font = CreateSharedFont(logFont);
  if (colour) *colour = readColour;
}

void CXmlDataProcessor::ReadElement(const char*, const pugi::xml_node&, CDataBag&) {}

void LoadDataBag(CXmlDataProcessor& processor, const pugi::xml_node& element, CDataBag& bag) {
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const char* tag = child.name();
    const pugi::xml_attribute nameAttribute = child.attribute("Name");
    // Only CQorException and bad_alloc are caught per child; any other exception leaves
    // LoadDataBag.
    try {
      // A child without Name goes to ReadElement, which the base class ignores.
      if (!nameAttribute) {
        processor.ReadElement(tag, child, bag);
        continue;
      }
      const CString name = Utf8Text(nameAttribute.value());
      // Tags match case-sensitively; an unknown tag also goes to ReadElement.
      if (std::strcmp(tag, "Int") == 0) {
        int value;
        processor.ReadInt(child, value);
        AddDataBagInt(bag, name, value);
      } else if (std::strcmp(tag, "String") == 0) {
        CString text;
        processor.ReadString(child, text);
        AddDataBagString(bag, name, text);
      } else if (std::strcmp(tag, "Point") == 0) {
        POINT point;
        processor.ReadPoint(child, point);
        AddDataBagPoint(bag, name, point);
      } else if (std::strcmp(tag, "Rect") == 0) {
        RECT rect;
        processor.ReadRect(child, rect);
        AddDataBagRect(bag, name, rect);
      } else if (std::strcmp(tag, "Color") == 0) {
        COLORREF colour;
        processor.ReadColor(child, colour);
        AddDataBagInt(bag, name, static_cast<int>(colour));
      } else if (std::strcmp(tag, "Font") == 0) {
        CSharedFont font;
        // Fonts in a bag carry no colour, take their weight from Bold and are not scaled for dpi.
        processor.ReadFont(child, font, nullptr, 0, false);
        AddDataBagFont(bag, name, font);
      } else {
        processor.ReadElement(tag, child, bag);
      }
    } catch (const CQorException&) {
      // this child adds nothing; the rest still load
    } catch (const std::bad_alloc&) {
    }
  }
}
