// A request's saved forecast in the registry: the bytes cut into values of 4096 bytes, the
// first named "%u" of the request id and chunk k named "_%u_%u" of the id and k.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <vector>

namespace qor::ambrel {

// The name of chunk k of a request's forecast.
CString ForecastValueName(UINT32 requestId, UINT32 chunk);

// The request id a value name belongs to: a name that reads as "%u" or "_%u" (so also
// "_%u_%u"). False for any other name.
bool RequestIdOfValueName(LPCWSTR name, UINT32* requestId);

// Chunks 0, 1, 2 ... of the request joined, up to the first missing or empty one.
std::vector<BYTE> ReadForecastChunks(HKEY forecasts, UINT32 requestId);

// Writes the bytes as chunks 0, 1, ...; false when a value could not be written.
bool WriteForecastChunks(HKEY forecasts, UINT32 requestId, const BYTE* bytes, DWORD size);

// Deletes every value that belongs to the request.
void DeleteForecastChunks(HKEY forecasts, UINT32 requestId);

}  // namespace qor::ambrel
