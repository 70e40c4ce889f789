/*
 * Stores a request's forecast bytes as a run of REG_BINARY values in a key the caller has opened.
 * WriteForecastChunks cuts the bytes into kForecastChunkSize pieces named by ForecastValueName,
 * ReadForecastChunks joins chunks from 0 until one is missing or empty, and DeleteForecastChunks
 * removes every value whose name parses to the request id.
 */
#include "servicestore/forecast_values.h"

#include "servicestore/store_keys.h"

#include <win/registry.h>
#include <win/text.h>

#include <algorithm>

namespace qor::ambrel {

namespace {
// Registry value names are at most this long (characters, without the terminator).
constexpr DWORD kMaxValueName = 255;
}  // namespace

CString ForecastValueName(UINT32 requestId, UINT32 chunk) {
  CString name;
  // For example, id 17 gives "17" for chunk 0 and "_17_2" for chunk 2.
  if (chunk == 0)
    name.Format(u"%u", requestId);
  else
    name.Format(u"_%u_%u", requestId, chunk);
  return name;
}

bool RequestIdOfValueName(LPCWSTR name, UINT32* requestId) {
  if (name == nullptr) return false;
  unsigned int id = 0;
  // "_17_2" fails the first pattern because it does not start with a digit, then matches "_%u" and
  // gives 17. Any name starting with digits, such as "17x", also counts as request 17.
  if (swscanf(name, u"%u", &id) != 1 && swscanf(name, u"_%u", &id) != 1) return false;
  *requestId = id;
  return true;
}

std::vector<BYTE> ReadForecastChunks(HKEY forecasts, UINT32 requestId) {
  std::vector<BYTE> bytes;
  for (UINT32 chunk = 0;; ++chunk) {
    const CString name = ForecastValueName(requestId, chunk);
    DWORD size = 0;
    // The first chunk that is missing or empty ends the forecast.
    if (RegQueryValueExW(forecasts, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) break;
    const size_t at = bytes.size();
    bytes.resize(at + size);
    DWORD read = size;
    if (RegQueryValueExW(forecasts, name, nullptr, nullptr, bytes.data() + at, &read) != ERROR_SUCCESS) {
      // Rewritten between the two queries: what was read so far is all there is.
      bytes.resize(at);
      break;
    }
    bytes.resize(at + read);
    if (read == 0) break;
  }
  return bytes;
}

bool WriteForecastChunks(HKEY forecasts, UINT32 requestId, const BYTE* bytes, DWORD size) {
  UINT32 chunk = 0;
  // For example, 9000 bytes become chunks of 4096, 4096 and 808 bytes at offsets 0, 4096 and 8192;
  // a size of 0 writes nothing. Chunks beyond the new count are not removed here, so a shorter
  // rewrite reads back joined to the old tail unless DeleteForecastChunks runs first.
  for (DWORD offset = 0; offset < size; offset += kForecastChunkSize, ++chunk) {
    const DWORD length = std::min(kForecastChunkSize, size - offset);
    if (RegSetValueExW(forecasts, ForecastValueName(requestId, chunk), 0, REG_BINARY, bytes + offset, length) !=
        ERROR_SUCCESS)
      return false;
  }
  return true;
}

void DeleteForecastChunks(HKEY forecasts, UINT32 requestId) {
  // Names first, deletions after: deleting while enumerating would shift the indexes.
  std::vector<CString> names;
  WCHAR name[kMaxValueName + 1];
  for (DWORD index = 0;; ++index) {
    // The length is reset on every pass because the call overwrites it with the length of the name
    // it found.
    DWORD length = kMaxValueName + 1;
    const LONG err = RegEnumValueW(forecasts, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (err == ERROR_NO_MORE_ITEMS) break;
    // An index that fails for any other reason, such as a name too long for the buffer, is skipped
    // and the walk goes on.
    if (err != ERROR_SUCCESS) continue;
    UINT32 id = 0;
    if (RequestIdOfValueName(name, &id) && id == requestId) names.emplace_back(name);
  }
  for (const CString& value : names) RegDeleteValueW(forecasts, value);
}

}  // namespace qor::ambrel
