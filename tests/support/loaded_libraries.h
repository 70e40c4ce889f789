// Whether a shared object whose path holds `namePart` is loaded in this process: how a test tells
// that a library is opened on first use rather than with the program.
#pragma once

#include <link.h>

#include <string>
#include <string_view>

namespace qor::test {

inline bool IsLibraryLoaded(std::string_view namePart) {
  struct Search {
    std::string_view part;
    bool found = false;
  } search{namePart};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* context) {
        auto* s = static_cast<Search*>(context);
        if (info->dlpi_name && std::string_view(info->dlpi_name).find(s->part) != std::string_view::npos) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

}  // namespace qor::test
