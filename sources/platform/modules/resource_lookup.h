// Finding a module's resources by type and name.
#pragma once

#include <win/resource_table.h>
#include <win/types.h>

namespace qor::resources {

// The entry of `type` and `name` in the module (null: the program), or null with the last
// error set: ERROR_INVALID_HANDLE for an unknown module, ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND.
const Entry* Find(HMODULE module, LPCWSTR name, LPCWSTR type);

// Whether `entry` is one of the module's entries (so it is safe to read).
bool BelongsTo(HMODULE module, const Entry* entry);

}  // namespace qor::resources
