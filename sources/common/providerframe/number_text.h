// Reading numbers out of feed text the way "%d" does (leading blanks, a sign, digits), without
// the undefined results of a scanf conversion that overflows: values saturate at the int32 range.
#pragma once

#include <win/types.h>

namespace qor::plugin {

// Reads a decimal integer at `text`; true with `*end` after its last digit when at least one
// digit was there.
bool ReadDecimal(const char* text, INT32* value, const char** end);
bool ReadDecimal(const WCHAR* text, INT32* value, const WCHAR** end);

// The whole text (blanks around allowed) is one decimal integer.
bool IsWholeDecimal(const WCHAR* text, INT32* value);

}  // namespace qor::plugin
