// Registry names compare without regard to case. Each name is stored beside its folded form,
// and lookups go through the folded form only, so every comparison uses one rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::registry {

// The longest key name (one component of a path) and value name the registry keeps, in
// characters; longer ones are refused where they would be stored.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// A null name reads as empty: the key itself, or the key's unnamed value.
inline std::u16string_view NameView(const char16_t* name) {
  return name ? std::u16string_view(name) : std::u16string_view();
}

// Case folding by code point (surrogate pairs included): lower case of the upper case, so
// that letters with several lower forms (final sigma, long s, the Kelvin sign) meet.
std::u16string FoldName(std::u16string_view name);

// One component of a key path, as written and folded.
struct PathComponent {
  std::u16string_view name;
  std::u16string fold;
};

// Splits "Software\\Qor\\X" at '\'. Empty components (a leading, trailing or doubled '\')
// are skipped, so "\\Software\\X" and "Software\\X" name the same key.
std::vector<PathComponent> SplitKeyPath(std::u16string_view path);

}  // namespace qor::registry
