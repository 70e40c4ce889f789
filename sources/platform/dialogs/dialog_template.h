// Dialog templates read into one shape, whether classic or extended, from a resource or memory.
#pragma once

#include <win/dialogs.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qor::dialogs {

// A name or number as templates store it.
struct TemplateName {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string text;
  bool Empty() const { return !isOrdinal && text.empty(); }
};

struct TemplateItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string className;  // an ordinal class is given its class name
  TemplateName text;
  std::vector<BYTE> creationData;  // as the template stores it, without its size word
};

struct TemplateFont {
  WORD pointSize = 0;
  WORD weight = 0;  // 0: normal
  bool italic = false;
  std::u16string face;
};

struct DialogLayout {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  std::u16string caption;
  std::optional<TemplateFont> font;
  std::vector<TemplateItem> items;
};

// Null when the bytes are not a whole template (too short, a count or text running past the
// end, an unknown version).
std::optional<DialogLayout> ReadTemplate(const void* data, size_t size);

// What a template reader may read of an in-memory template, which carries no size.
inline constexpr size_t kInMemoryTemplateLimit = 1u << 20;

}  // namespace qor::dialogs
