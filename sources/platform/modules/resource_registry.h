// The compiled resource tables of the loaded objects, keyed by the object that holds each one.
#pragma once

#include <win/resource_table.h>
#include <win/types.h>

#include <vector>

namespace qor::resources {

// The tables of the object with this link map (a module may carry several scripts).
std::vector<const Table*> TablesOf(const void* linkMap);

}  // namespace qor::resources
