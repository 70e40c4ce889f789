// Printing UTF-16 text in test failure messages.
#pragma once

#include <win/device_paths.h>

#include <ostream>
#include <string>

namespace qor::test {

// "u16 text" shown as UTF-8 in GoogleTest messages.
inline std::string Show(std::u16string_view text) { return qor::device::ToUtf8(text); }

}  // namespace qor::test
