// The weather program's layouts and the values of its skins, as the texts packed into the
// archives.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nimbraskin {

// Icon cells at 96 dpi: the header's, the day rows', the compact strip's.
constexpr int kLargeIcon = 64;
constexpr int kMediumIcon = 32;
constexpr int kSmallIcon = 24;

// Each layout dialog's name and its document.
std::vector<std::pair<std::string, std::string>> Layouts();
// The skin's Index.xml with every size multiplied by `scale` (1 at 96 dpi).
std::string SkinIndex(double scale);

}  // namespace nimbraskin
