// The process's icons behind their handles. Handles are never reused while the process runs.
#pragma once

#include <win/imagelist.h>

#include <memory>

namespace qor::icons {

bool ValidPicture(const IconPixels& pixels);
// The icon's picture, or null for an unknown handle.
std::shared_ptr<const IconPixels> FindIcon(HICON icon);
HICON AddIcon(IconPixels pixels);
bool RemoveIcon(HICON icon);

}  // namespace qor::icons
