// Case-sensitive maps keyed by 8-bit names, as the template language uses them for its
// vocabulary and its scopes. Lookups take a string_view so the lexer's token buffer is looked up
// without building a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// The string-key hash of the foundation maps: h = h * 5 + c * 37 over signed characters.
inline uint32_t HashTemplateName(std::string_view text) {
  uint32_t h = 0;
  for (char c : text) h = h * 5u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)) * 37);
  return h;
}

struct TemplateNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return HashTemplateName(text); }
};

template <class Value>
using TemplateNameMap = std::unordered_map<std::string, Value, TemplateNameHash, std::equal_to<>>;
