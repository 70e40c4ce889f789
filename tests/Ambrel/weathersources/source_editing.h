// One process's share of the concurrent source-list test: it adds its own sources, renames and
// deletes some of them and rereads the list now and then, while another process does the same.
#pragma once

#include "interfaces/IWeatherSourceManager.h"

#include <set>
#include <string>

namespace qor::test {

// Adds "<prefix> <k>" for k < rounds, renames every second one to "<prefix> <k> renamed",
// deletes every third one, rereading the list every fifth round. False at the first failure.
bool EditSources(IWeatherSourceManager& manager, const std::string& prefix, int rounds);
// The names that EditSources leaves.
std::set<std::string> ExpectedNames(const std::string& prefix, int rounds);
// The list as "id|name|file" lines.
std::string ListText(IWeatherSourceManager& manager);

}  // namespace qor::test
