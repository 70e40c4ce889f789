// The in-place parse. The reader keeps the current character apart from the buffer, because
// terminating a name or a text writes a 0 over the very character that ended it.
#include "xml/simple_xml.h"

#include <cstring>

namespace {

// Documents the suite reads are a few levels deep; the limit keeps hostile input from
// exhausting the stack through recursion.
constexpr int kMaxDepth = 256;

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '.' || c == ':' || c == '_';
}

}  // namespace

class CSimpleXmlParser {
 public:
  explicit CSimpleXmlParser(char* buffer) : m_pos(buffer), m_cur(*buffer) {}

  bool Parse(CSimpleXmlNode& node, int depth) {
    if (depth > kMaxDepth) return false;
    // 1-2: the element's start, past comments and processing instructions.
    for (;;) {
      SkipBlanks();
      if (m_cur != '<') return false;
      if (m_pos[1] == '!' && m_pos[2] == '-' && m_pos[3] == '-') {
        if (!SkipPast(4, "-->")) return false;
        continue;
      }
      if (m_pos[1] == '?') {
        if (!SkipPast(2, "?>")) return false;
        continue;
      }
      if (m_pos[1] == '/') return true;  // an end tag: the caller's element ends here
      break;
    }
    // 3: the name.
    Advance();
    node.m_name = ReadName();
    if (!node.m_name) return false;
    // 4: attributes.
    SkipBlanks();
    while (IsNameChar(m_cur)) {
      if (!ParseAttribute(node)) return false;
      SkipBlanks();
    }
    // 5: an empty element, or the content.
    if (m_cur == '/') {
      if (m_pos[1] != '>') return false;
      Advance();
      Advance();
      return true;
    }
    if (m_cur == '>') Advance();
    // 6: content up to the end tag.
    for (;;) {
      SkipBlanks();
      if (m_cur == 0) return false;
      if (m_cur == '<' && m_pos[1] == '/') break;
      if (m_cur == '<') {
        auto child = std::make_unique<CSimpleXmlNode>();
        if (!Parse(*child, depth + 1)) return false;
        if (!child->m_name && !child->m_text) continue;
        child->m_parent = &node;
        node.m_children.push_back(std::move(child));
        continue;
      }
      const char* text = ReadText();
      if (!node.m_text && node.m_children.empty()) {
        node.m_text = text;
      } else {
        auto textNode = std::make_unique<CSimpleXmlNode>();
        textNode->m_text = text;
        textNode->m_parent = &node;
        node.m_children.push_back(std::move(textNode));
      }
    }
    // 7: the end tag must name this element.
    Advance();
    Advance();
    SkipBlanks();
    const char* endName = ReadNameAllowEmpty();
    if (std::strcmp(endName, node.m_name) != 0) return false;
    while (m_cur != 0 && m_cur != '>') Advance();
    if (m_cur == '>') Advance();
    return true;
  }

 private:
  void Advance() {
    if (m_cur != 0) m_cur = *++m_pos;
  }
  void SkipBlanks() {
    while (IsBlank(m_cur)) Advance();
  }
  // Ends the current token: the 0 goes where the current character was, which the reader keeps.
  void TerminateHere() { *m_pos = 0; }

  // Moves past `skip` characters, then past the next `marker`; false at the end of the buffer.
  bool SkipPast(size_t skip, const char* marker) {
    const char* found = std::strstr(m_pos + skip, marker);
    if (!found) return false;
    m_pos = const_cast<char*>(found) + std::strlen(marker);
    m_cur = *m_pos;
    return true;
  }

  const char* ReadNameAllowEmpty() {
    char* start = m_pos;
    while (IsNameChar(m_cur)) Advance();
    TerminateHere();
    return start;
  }
  const char* ReadName() {
    const char* name = ReadNameAllowEmpty();
    return *name ? name : nullptr;
  }

  bool ParseAttribute(CSimpleXmlNode& node) {
    const char* name = ReadNameAllowEmpty();
    SkipBlanks();
    if (m_cur != '=') return false;
    Advance();
    SkipBlanks();
    if (m_cur != '\'' && m_cur != '"') return false;
    const char quote = m_cur;
    char* value = m_pos + 1;
    char* close = std::strchr(value, quote);
    if (!close) return false;
    m_pos = close;
    m_cur = quote;
    TerminateHere();
    Advance();
    return node.m_attributes.SetAt(name, value) != FALSE;
  }

  // Text up to the next '<' or the end, terminated in place, trailing blanks cut.
  const char* ReadText() {
    char* start = m_pos;
    while (m_cur != 0 && m_cur != '<') Advance();
    TerminateHere();
    for (char* end = m_pos; end > start && IsBlank(end[-1]); --end) end[-1] = 0;
    return start;
  }

  char* m_pos;
  char m_cur;
};

BOOL CSimpleXmlDocument::Load(char* buffer) {
  m_root.reset();
  if (!buffer) return FALSE;
  auto root = std::make_unique<CSimpleXmlNode>();
  CSimpleXmlParser parser(buffer);
  // A buffer holding nothing but an end tag parses to a nameless root: no document.
  if (!parser.Parse(*root, 0) || !root->GetName()) return FALSE;
  m_root = std::move(root);
  return TRUE;
}
