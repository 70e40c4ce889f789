// Shared helpers of the file area: Windows error codes for host failures, and the checks that
// every device path argument goes through before it reaches the host file system.
#pragma once

#include <win/files.h>
#include <win/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace qor::files {

// The Windows error code for a failed host call. ENOENT becomes ERROR_PATH_NOT_FOUND when the
// folder that should hold `path` is missing, else ERROR_FILE_NOT_FOUND.
DWORD ErrorFromErrno(int err, const std::filesystem::path& path = {});

// Sets the last error from errno (see ErrorFromErrno) and returns FALSE.
BOOL FailWithErrno(const std::filesystem::path& path = {});
// Sets the last error and returns FALSE.
BOOL Fail(DWORD error);

// A device path argument resolved to its host path, or nothing (last error set) when the
// argument is null (ERROR_INVALID_PARAMETER), empty (ERROR_PATH_NOT_FOUND) or too long for the
// device (ERROR_FILENAME_EXCED_RANGE).
std::optional<std::filesystem::path> ResolveDevicePath(const char16_t* devicePath);

// Like ResolveDevicePath for a name that is about to be created: its last component keeps the
// spelling given (so a file can be renamed to another case), and it must be a valid device
// file name (no control characters, none of < > : " | ? *; ERROR_INVALID_NAME).
std::optional<std::filesystem::path> ResolveNewDevicePath(const char16_t* devicePath);

// True when `host` is the device root itself (never removed, moved or replaced).
bool IsDeviceRoot(const std::filesystem::path& host);

}  // namespace qor::files
