/*
 * Reads and writes the text of the cache index. ParseCacheIndex splits the text into lines,
 * ParseLine takes eight number fields and then a name through NextField, and FormatCacheIndexLine
 * writes a record back in the same field order.
 */
#include "filecache/cache_index.h"

#include <string_view>

namespace {

// Longer fields are refused before parsing, even when leading zeros keep the value small.
constexpr size_t kMaxNumberChars = 19;
constexpr size_t kNumberFields = 8;

// A 0 character ends a line just as CR or LF does, so text after an embedded 0 is read as a new
// line.
bool IsLineEnd(WCHAR c) { return c == u'\r' || c == u'\n' || c == 0; }
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view Trimmed(std::u16string_view field) {
  while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
  return field;
}

// The field starting at `line`, up to the next '|' (consumed) or the end of the line.
std::u16string_view NextField(std::u16string_view& line) {
  const size_t bar = line.find(u'|');
  std::u16string_view field = line.substr(0, bar);
  // Without a '|' the whole rest is consumed, so any field read after that is empty.
  line.remove_prefix(bar == std::u16string_view::npos ? line.size() : bar + 1);
  return Trimmed(field);
}

bool ParseLine(std::u16string_view line, CACHE_FILE_REC& record) {
  DWORD numbers[kNumberFields];
  for (DWORD& number : numbers) {
    const std::u16string_view field = NextField(line);
    // An empty field has length 0 and fails, so each of the eight fields must hold digits.
    if (!ParseCacheIndexNumber(field.data(), field.size(), number)) return false;
  }
  // The record is filled only when all eight numbers parsed and the file number is non-zero; a
  // failing line leaves it untouched.
  if (numbers[0] == 0) return false;
  // Anything after a further '|' is ignored.
  const std::u16string_view name = NextField(line);
  record.number = numbers[0];
  record.createdDate = numbers[1];
  record.createdTime = numbers[2];
  record.lastUsedDate = numbers[3];
  record.lastUsedTime = numbers[4];
  record.size = numbers[5];
  record.group = numbers[6];
  record.extra = numbers[7];
  record.name = CString(name.data(), static_cast<int>(name.size()));
  return true;
}

}  // namespace

bool ParseCacheIndexNumber(const WCHAR* field, size_t length, DWORD& value) {
  if (!field || length == 0 || length > kMaxNumberChars) return false;
  ULONGLONG parsed = 0;  // 19 digits cannot overflow 64 bits
  for (size_t i = 0; i < length; ++i) {
    if (field[i] < u'0' || field[i] > u'9') return false;
    // For "0042" the value goes 0, 0, 4, 42.
    parsed = parsed * 10 + static_cast<ULONGLONG>(field[i] - u'0');
  }
  // A value past 32 bits would come back as a different number; such a line is not ours.
  if (parsed > 0xFFFFFFFFull) return false;
  value = static_cast<DWORD>(parsed);
  return true;
}

std::vector<CACHE_FILE_REC> ParseCacheIndex(const WCHAR* text, size_t length) {
  std::vector<CACHE_FILE_REC> records;
  if (!text) return records;
  std::u16string_view rest(text, length);
  if (!rest.empty() && rest.front() == 0xFEFF) rest.remove_prefix(1);
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsLineEnd(rest[end])) ++end;
    CACHE_FILE_REC record;
    if (end > 0 && ParseLine(rest.substr(0, end), record)) records.push_back(std::move(record));
    // The terminator is consumed too; for CR LF the LF then yields an empty line, which the end >
    // 0 test skips.
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
  }
  return records;
}

CString FormatCacheIndexLine(const CACHE_FILE_REC& record) {
  CString line;
  line.Format(u"%u|%u|%u|%u|%u|%u|%u|%u|%s\r\n", record.number, record.createdDate, record.createdTime,
              record.lastUsedDate, record.lastUsedTime, record.size, record.group, record.extra,
              static_cast<LPCWSTR>(record.name));
  return line;
}
