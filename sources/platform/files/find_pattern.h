// File name patterns of the device: '*' matches any run of characters (also none), '?' exactly
// one, everything else itself without regard to case. A pattern ending in ".*" also matches
// names without that extension, so "*.*" matches every name, with a dot or without.
#pragma once

#include <string_view>

namespace qor::files {

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern);

}  // namespace qor::files
