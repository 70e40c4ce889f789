// Turning declared items into stored resources, in the layouts the device uses.
#pragma once

#include "script_model.h"

#include <map>

namespace rescomp {

// String table: blocks of 16 strings (block n + 1 holds the ids 16n..16n+15), each a 16-bit
// length and its UTF-16 characters, no terminator.
std::vector<Resource> BuildStringTable(const std::map<uint32_t, std::u16string>& strings);

// Bitmap: the .bmp file without its 14-byte file header, as the device stores bitmaps.
Resource BuildBitmap(const ResourceId& name, const std::filesystem::path& file, const std::filesystem::path& script,
                     int line);

// Icon: each image of the .ico file becomes an icon resource numbered from nextImageId, and
// the name gets an icon group that lists them (the .ico directory with resource ids in place
// of file offsets).
std::vector<Resource> BuildIcon(const ResourceId& name, const std::filesystem::path& file,
                                const std::filesystem::path& script, int line, uint32_t& nextImageId);

// The bytes of a file, checked to exist and to fit a resource.
FileSlice WholeFile(const std::filesystem::path& file, const std::filesystem::path& script, int line);

}  // namespace rescomp
