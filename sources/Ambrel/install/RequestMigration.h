// Bringing requests stored by older versions up to date with the source list.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <map>
#include <string>

namespace qor::ambrel {

// Source file path, lower-cased -> source id.
typedef std::map<std::u16string, INT32> CSourceFileIds;

std::u16string LowerCased(LPCWSTR text);

// Each request that names its source by `file` gets `source` = the id of that file's source
// (when one has it) and loses `file`.
void MigrateRequestFiles(const CSourceFileIds& sourceIds);
// Requests whose `source` is `from` are given `to` instead.
void MoveRequestsToSource(DWORD from, DWORD to);

}  // namespace qor::ambrel
