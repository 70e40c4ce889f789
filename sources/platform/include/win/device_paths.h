// Device paths ("\Windows\Ambrel.dll") and the host files that stand for them.
//
// A device path names a file under the device root. Separators are '\' (a '/' is accepted too),
// there is no drive, and lookup is case-insensitive as on the device: each existing component
// is matched against the folder's entries ignoring case, so "\windows\AMBREL.DLL" finds
// "<root>/Windows/Ambrel.dll". Components that do not exist yet keep the case given, so a file
// created through one spelling is found through any other.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qor::device {

// Host path for a device path (null-terminated UTF-16 or a view). A relative path is taken
// from the device root as well (the device has no current directory).
std::filesystem::path HostPath(std::u16string_view devicePath);

// The device path of a host path under the device root ("\Windows\Ambrel.dll"), or an empty
// string when the host path lies outside the root.
std::u16string DevicePath(const std::filesystem::path& hostPath);

// UTF-16 <-> UTF-8 for host file names. Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Case folding used for device names (simple one-to-one Unicode lower-casing of UTF-16 units).
char16_t FoldCase(char16_t c);
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace qor::device
