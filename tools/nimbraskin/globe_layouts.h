// The globe's layouts: its screen ("Globe") and its two options dialogs ("GlobeOptions" for the
// night, the tour and the city list, "SkyOptions" for the weather layer), drawn with the globe's
// skins.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nimbraskin {

std::vector<std::pair<std::string, std::string>> GlobeLayouts();

}  // namespace nimbraskin
