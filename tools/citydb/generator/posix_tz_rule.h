// Turns the POSIX TZ rule that ends every TZif file (for example "CET-1CEST,M3.5.0,M10.5.0/3")
// into the device's TIME_ZONE_INFORMATION: bias, names, and the yearly daylight-saving dates as
// "week n of a month" rules.
#pragma once

#include <win/types.h>

#include <filesystem>
#include <optional>
#include <string>

std::optional<TIME_ZONE_INFORMATION> ZoneInfoFromPosixRule(const std::string& rule);
// The rule at the end of a TZif file (version 2 or later), or "" when there is none.
std::string ReadTzifFooter(const std::filesystem::path& file);
