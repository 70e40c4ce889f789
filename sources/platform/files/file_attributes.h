// Device attributes of a host file: folders are FILE_ATTRIBUTE_DIRECTORY, a file without write
// permission is FILE_ATTRIBUTE_READONLY, and files carry FILE_ATTRIBUTE_ARCHIVE as the device
// gives every file it writes. Hidden and system marks are not kept.
#pragma once

#include <win/types.h>

#include <sys/stat.h>

namespace qor::files {

DWORD AttributesOf(const struct stat& st);

}  // namespace qor::files
