// Reads the Meteonova "csv7" answer: one forecast time per line,
// "Y=..,M=..,D=..,H=..,C=..,PRT=..,PRC=..,P=..,T=..,WF=..,WD=..,R=..".
#pragma once

#include "providerframe/plugin_feed.h"

#include <vector>

// The answer keeps at most this many forecast times; later lines are left out.
inline constexpr size_t kCsv7MaxRecords = 64;

// The records of every line that gives all twelve numbers, in order; other lines are skipped.
// The text ends at its first zero byte or after `size` bytes.
std::vector<PLUGIN_RECORD> ReadCsv7(const char* text, size_t size);

// The sky condition code from the precipitation type and the cloud cover (percent).
INT32 Csv7ConditionCode(INT32 precipitationType, INT32 cloudCover);
