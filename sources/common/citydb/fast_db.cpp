/*
 * Reads a FastDB image, either a mapped file or bytes attached in memory. Attach checks the
 * header's magic, version and GUID. It then copies the table, index, column and key-part
 * descriptors into m_descriptors, and ValidateLayout checks the copies. Lookups resolve an
 * identifier into an IndexView: a number below the table count names a table in stored order, and
 * FDB_INDEX_BASE plus n names index n. They then binary-search the key parts with Bound and
 * PrefixEnd. Find, Search and GetTimeZone confirm StillAsOpened before handing out a result.
 * CFastDBExternalFilter collects a run of records through a caller's filter.
 */
#include "citydb/fast_db.h"

#include <win/files.h>
#include <win/kernel.h>
#include <win/text.h>

#include <algorithm>
#include <new>
#include <cstdlib>

// A table descriptor paired with the index that orders it. This pair is what RecordAt and the
// searches walk.
struct CFastDB::IndexView {
  FDB_TABLE table;
  FDB_INDEX index;
};

namespace {

template <class T>
T ReadDescriptor(const BYTE* area, DWORD i) {
  T value;
  // memcpy reads descriptors at any alignment, and the copy does not change when the file's bytes
  // do.
  std::memcpy(&value, area + static_cast<size_t>(i) * sizeof(T), sizeof(T));
  return value;
}

// The sum is taken in 64 bits, so an offset and length near 4 GB cannot wrap around and appear to
// fit.
bool Fits(DWORD size, unsigned long long offset, unsigned long long length) { return offset + length <= size; }

// Turns any comparison result into -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

int FastDbCompareText(LPCWSTR a, LPCWSTR b, DWORD flags) {
  // When both flags are set, ignoring case wins over the keypad order.
  if (flags & FDB_KEY_IGNORE_CASE) return Sign(_wcsicmp(a, b));
  if (flags & FDB_KEY_KEYPAD) return Sign(KeypadCompare(a, b));
  return Sign(wcscmp(a, b));
}

int FastDbCompareTextPrefix(LPCWSTR a, LPCWSTR b, size_t length, DWORD flags) {
  if (flags & FDB_KEY_IGNORE_CASE) return Sign(_wcsnicmp(a, b, length));
  if (flags & FDB_KEY_KEYPAD) return Sign(KeypadCompareN(a, b, length));
  return Sign(wcsncmp(a, b, length));
}

CFastDB::~CFastDB() { Close(); }

void CFastDB::Close() {
  m_base = nullptr;
  m_descriptors.clear();
  m_fileChanged = false;
  m_size = 0;
  m_tableCount = m_indexCount = m_columnCount = m_keyPartCount = 0;
  m_tables = m_indexes = m_columns = m_keyParts = nullptr;
  m_mapping.Close();
}

BOOL CFastDB::Open(LPCWSTR path, const GUID& id) {
  Close();
  if (!path) return FALSE;
  // Attach does not close the mapping, so the view opened here stays behind the descriptors.
  if (!m_mapping.Open(path) || !Attach(m_mapping.GetData(), m_mapping.GetSize(), &id)) {
    Close();
    return FALSE;
  }
  return TRUE;
}

BOOL CFastDB::Attach(const BYTE* base, DWORD size, const GUID* id) {
  m_base = nullptr;
  m_tables = m_indexes = m_columns = m_keyParts = nullptr;
  m_descriptors.clear();
  // The header must fit, and it must carry the magic, version and GUID the caller expects.
  if (!base || size < FASTDB_HEADER_SIZE || !id) return FALSE;
  if (FdbReadDword(base + FASTDB_HEADER_MAGIC) != FASTDB_MAGIC) return FALSE;
  if (FdbReadDword(base + FASTDB_HEADER_VERSION) != FASTDB_VERSION) return FALSE;
  if (std::memcmp(base + FASTDB_HEADER_GUID, id, sizeof(GUID)) != 0) return FALSE;
  const DWORD tables = FdbReadDword(base + FASTDB_HEADER_TABLES);
  const DWORD indexes = FdbReadDword(base + FASTDB_HEADER_INDEXES);
  const DWORD columns = FdbReadDword(base + FASTDB_HEADER_COLUMNS);
  if (!CopyDescriptors(base, size, tables, indexes, columns)) return FALSE;
  m_size = size;
  m_tableCount = tables;
  m_indexCount = indexes;
  m_columnCount = columns;
  m_base = base;
  // m_base is set before the validation and cleared again when it fails, so the info getters,
  // which test m_base, refuse a rejected file.
  if (!ValidateLayout()) {
    m_base = nullptr;
    m_tables = m_indexes = m_columns = m_keyParts = nullptr;
    m_descriptors.clear();
    return FALSE;
  }
  return TRUE;
}

// The descriptor areas, key parts included, copied out of the file once they are known to lie
// inside it: what is checked of them is what every later lookup reads, whatever becomes of the
// file's bytes.
bool CFastDB::CopyDescriptors(const BYTE* base, DWORD size, DWORD tables, DWORD indexes, DWORD columns) {
  // Tables and indexes take 16 bytes each and columns take 8. For example, 7 tables, 17 indexes
  // and 20 columns make 112 + 272 + 160 = 544 bytes.
  const unsigned long long fixed = 16ull * tables + 16ull * indexes + 8ull * columns;
  if (!Fits(size, FASTDB_HEADER_SIZE, fixed)) return false;
  const BYTE* indexArea = base + FASTDB_HEADER_SIZE + 16 * static_cast<size_t>(tables);
  unsigned long long keyParts = 0;
  for (DWORD i = 0; i < indexes; ++i) {
    const auto index = ReadDescriptor<FDB_INDEX>(indexArea, i);
    // The key-part area reaches the largest firstKeyPart + keyPartCount of any index, at 12 bytes
    // each. With a maximum of 25, the total is 544 + 300 = 844 bytes.
    keyParts = std::max<unsigned long long>(keyParts, 0ull + index.firstKeyPart + index.keyPartCount);
  }
  const unsigned long long total = fixed + 12ull * keyParts;
  if (!Fits(size, FASTDB_HEADER_SIZE, total)) return false;
  // assign may throw bad_alloc for a large descriptor area, and that failure becomes a rejected
  // file.
  try {
    m_descriptors.assign(base + FASTDB_HEADER_SIZE, base + FASTDB_HEADER_SIZE + total);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Indexes read again from the copy: the key part count is the one that was checked.
  keyParts = 0;
  const BYTE* copied = m_descriptors.data();
  for (DWORD i = 0; i < indexes; ++i) {
    const auto index = ReadDescriptor<FDB_INDEX>(copied + 16 * static_cast<size_t>(tables), i);
    keyParts = std::max<unsigned long long>(keyParts, 0ull + index.firstKeyPart + index.keyPartCount);
  }
  // The file may change between the first read and the copy. If the copy's indexes reach beyond
  // what was copied, the file is rejected.
  if (fixed + 12ull * keyParts > total) return false;
  m_tables = copied;
  m_indexes = m_tables + 16 * static_cast<size_t>(tables);
  m_columns = m_indexes + 16 * static_cast<size_t>(indexes);
  m_keyParts = m_columns + 8 * static_cast<size_t>(columns);
  return true;
}

// Everything a lookup follows without further checks: table data and order arrays inside the
// file, key parts of existing columns, key columns inside their table's records. Order array
// entries and string offsets are checked where they are followed.
bool CFastDB::ValidateLayout() const {
  for (DWORD t = 0; t < m_tableCount; ++t) {
    const auto table = ReadDescriptor<FDB_TABLE>(m_tables, t);
    // A table with records needs a record size, because RecordAt divides by it.
    if (table.recordCount && table.recordSize == 0) return false;
    if (!Fits(m_size, table.dataOffset, 1ull * table.recordSize * table.recordCount)) return false;
    if (table.defaultIndex) {
      const DWORD n = table.defaultIndex - FDB_INDEX_BASE;
      // The subtraction is only used after the check that the default index is at least
      // FDB_INDEX_BASE. The index it names must order this same table.
      if (table.defaultIndex < FDB_INDEX_BASE || n >= m_indexCount) return false;
      if (ReadDescriptor<FDB_INDEX>(m_indexes, n).table != t) return false;
    }
  }
  for (DWORD i = 0; i < m_indexCount; ++i) {
    const auto index = ReadDescriptor<FDB_INDEX>(m_indexes, i);
    if (index.table >= m_tableCount) return false;
    const auto table = ReadDescriptor<FDB_TABLE>(m_tables, index.table);
    // An order array holds one 4-byte offset per record of its table. Its entries are checked when
    // they are followed.
    if (index.orderOffset && !Fits(m_size, index.orderOffset, 4ull * table.recordCount)) return false;
    for (DWORD k = 0; k < index.keyPartCount; ++k) {
      const auto part = ReadDescriptor<FDB_KEYPART>(m_keyParts, index.firstKeyPart + k);
      if (part.column >= m_columnCount) return false;
      const auto column = ReadDescriptor<FDB_COLUMN>(m_columns, part.column);
      // Every key cell must fit whole inside the record, because CompareCell reads 4 bytes at the
      // column offset.
      if (0ull + column.offset + 4 > table.recordSize) return false;
    }
  }
  return true;
}

bool CFastDB::StillAsOpened() const {
  // Once a change is seen it stays seen, so every later lookup on this object fails.
  if (m_fileChanged.load(std::memory_order_relaxed)) return false;
  // An attached image has no mapping and always counts as unchanged.
  if (!m_mapping.IsOpen() || m_mapping.IsUnchanged()) return true;
  m_fileChanged = true;
  return false;
}

BOOL CFastDB::GetTableInfo(DWORD table, FDB_TABLE* info) const {
  if (!m_base || !info || table >= m_tableCount) return FALSE;
  *info = ReadDescriptor<FDB_TABLE>(m_tables, table);
  return TRUE;
}

BOOL CFastDB::GetIndexInfo(DWORD index, FDB_INDEX* info) const {
  if (!m_base || !info || index >= m_indexCount) return FALSE;
  *info = ReadDescriptor<FDB_INDEX>(m_indexes, index);
  return TRUE;
}

BOOL CFastDB::GetColumnInfo(DWORD column, FDB_COLUMN* info) const {
  if (!m_base || !info || column >= m_columnCount) return FALSE;
  *info = ReadDescriptor<FDB_COLUMN>(m_columns, column);
  return TRUE;
}

BOOL CFastDB::GetKeyPartInfo(DWORD index, DWORD part, FDB_KEYPART* info) const {
  FDB_INDEX descriptor;
  // Part numbers count from the index's own first key part.
  if (!info || !GetIndexInfo(index, &descriptor) || part >= descriptor.keyPartCount) return FALSE;
  *info = ReadDescriptor<FDB_KEYPART>(m_keyParts, descriptor.firstKeyPart + part);
  return TRUE;
}

bool CFastDB::ResolveIndex(DWORD id, IndexView& view) const {
  if (!m_base) return false;
  if (id < m_tableCount) {
    view.table = ReadDescriptor<FDB_TABLE>(m_tables, id);
    // A table number gives a view of the table itself, with no key parts to search by.
    view.index = FDB_INDEX{0, id, 0, 0};
    return true;
  }
  if (id < FDB_INDEX_BASE || id - FDB_INDEX_BASE >= m_indexCount) return false;
  view.index = ReadDescriptor<FDB_INDEX>(m_indexes, id - FDB_INDEX_BASE);
  view.table = ReadDescriptor<FDB_TABLE>(m_tables, view.index.table);
  return true;
}

// What a search goes through: an index as it is, a table through its default index.
bool CFastDB::ResolveSearched(DWORD id, IndexView& view) const {
  if (!ResolveIndex(id, view)) return false;
  if (id >= m_tableCount) return true;
  // A table can only be searched through its default index; a table without one cannot be
  // searched.
  return view.table.defaultIndex != 0 && ResolveIndex(view.table.defaultIndex, view);
}

const BYTE* CFastDB::RecordAt(const IndexView& view, DWORD position) const {
  if (position >= view.table.recordCount) return nullptr;
  if (!view.index.orderOffset)
    return m_base + view.table.dataOffset + static_cast<size_t>(position) * view.table.recordSize;
  // For example, with data at 1000 and 52-byte records, the entry 1104 names record 2 (104 = 2 ×
  // 52), while the entry 1110 is rejected.
  const DWORD offset = FdbReadDword(m_base + view.index.orderOffset + 4ull * position);
  // An order entry must name the start of one of the table's records.
  if (offset < view.table.dataOffset) return nullptr;
  const DWORD relative = offset - view.table.dataOffset;
  if (relative % view.table.recordSize || relative / view.table.recordSize >= view.table.recordCount) return nullptr;
  return m_base + offset;
}

LPCWSTR CFastDB::GetString(DWORD cell) const {
  // Text must start on a character boundary inside the file and end before the file does.
  if (!m_base || cell == 0 || cell % 2 || cell >= m_size) return u"";
  const auto* text = reinterpret_cast<const char16_t*>(m_base + cell);
  const DWORD room = (m_size - cell) / 2;
  for (DWORD i = 0; i < room; ++i)
    if (text[i] == 0) return text;
  return u"";
}

DWORD CFastDB::FastDbGetCount(DWORD id) const {
  IndexView view;
  // Tables and indexes both count all of their table's records.
  return ResolveIndex(id, view) ? view.table.recordCount : 0;
}

const BYTE* CFastDB::FastDbGetRecord(DWORD id, DWORD position) const {
  IndexView view;
  return ResolveIndex(id, view) ? RecordAt(view, position) : nullptr;
}

int CFastDB::CompareCell(const BYTE* record, const FDB_COLUMN& column, DWORD flags, const void* key) const {
  const DWORD cell = FdbRecordDword(record, column.offset);
  // The key points at a 4-byte number for number columns and at NUL-terminated text for string
  // columns. The same 0xFFFFFFFF cell sorts as -1 when signed and as the largest value when
  // unsigned.
  if (column.type == FDB_TYPE_INT) {
    const LONG a = static_cast<LONG>(cell), b = static_cast<LONG>(FdbReadDword(key));
    return (a > b) - (a < b);
  }
  if (column.type == FDB_TYPE_UINT) {
    const DWORD b = FdbReadDword(key);
    return (cell > b) - (cell < b);
  }
  LPCWSTR text = GetString(cell);
  return FastDbCompareText(text, static_cast<LPCWSTR>(key), flags);
}

// Within [lo, hi), the lower bound (upper false) is the first record not below the key. The upper
// bound is the first record above it. An unreachable record sets broken.
DWORD CFastDB::Bound(const IndexView& view, const FDB_KEYPART& part, const void* key, DWORD lo, DWORD hi,
                     bool upper, bool& broken) const {
  const auto column = ReadDescriptor<FDB_COLUMN>(m_columns, part.column);
  while (lo < hi) {
    const DWORD mid = lo + (hi - lo) / 2;
    const BYTE* record = RecordAt(view, mid);
    if (!record) {
      broken = true;
      return lo;
    }
    const int r = CompareCell(record, column, part.flags, key);
    if (upper ? r <= 0 : r < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The first position from lo on whose cell no longer begins with the prefix: the records that
// do lie together in an index sorted by the same comparison, and every later one compares above.
// The bound is found with the key part's own comparison, so it holds whatever the folding does
// to the prefix's last character ("Z" against "z...", a key's last letter against the next key).
DWORD CFastDB::PrefixEnd(const IndexView& view, const FDB_KEYPART& part, LPCWSTR prefix, size_t length, DWORD lo,
                         DWORD hi, bool& broken) const {
  const auto column = ReadDescriptor<FDB_COLUMN>(m_columns, part.column);
  while (lo < hi) {
    const DWORD mid = lo + (hi - lo) / 2;
    const BYTE* record = RecordAt(view, mid);
    if (!record) {
      broken = true;
      return lo;
    }
    LPCWSTR text = GetString(FdbRecordDword(record, column.offset));
    if (FastDbCompareTextPrefix(text, prefix, length, part.flags) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

const BYTE* CFastDB::FastDbFind(DWORD id, const void* key, DWORD* position) const {
  IndexView view;
  if (!key || !ResolveSearched(id, view)) return nullptr;
  if (view.index.keyPartCount == 0) return nullptr;
  // Only the first key part is searched, and the lower bound is then checked for equality. For
  // example, searching identifiers 3, 5 and 9 for 5 gives position 1; searching for 6 lands on 9
  // and finds nothing.
  const auto part = ReadDescriptor<FDB_KEYPART>(m_keyParts, view.index.firstKeyPart);
  bool broken = false;
  const DWORD pos = Bound(view, part, key, 0, view.table.recordCount, false, broken);
  const BYTE* record = broken ? nullptr : RecordAt(view, pos);
  if (!record) return nullptr;
  if (CompareCell(record, ReadDescriptor<FDB_COLUMN>(m_columns, part.column), part.flags, key) != 0) return nullptr;
  // A changed file yields no record, even one that was found.
  if (!StillAsOpened()) return nullptr;
  if (position) *position = pos;
  return record;
}

// Each key narrows [first, last) in turn, and the result is the number of records left, with
// firstOut giving their first position in the index. Keys must follow the index's key-part order.
// For example, on cities by country and name, the keys country EQUAL 214 and name PREFIX "San"
// give the cities of that country whose names start with "San".
DWORD CFastDB::FastDbSearch(DWORD id, const FDB_SEARCH_KEY* keys, DWORD count, DWORD* firstOut) const {
  if (firstOut) *firstOut = 0;
  IndexView view;
  if (!keys || count == 0 || !ResolveSearched(id, view)) return 0;
  DWORD first = 0, last = view.table.recordCount;
  DWORD partCursor = 0;
  bool broken = false;
  // The loop stops as soon as the range is empty, and the remaining keys are not examined.
  for (DWORD k = 0; k < count && first < last; ++k) {
    const FDB_SEARCH_KEY& key = keys[k];
    if (!key.value || key.column >= m_columnCount) return 0;
    const auto column = ReadDescriptor<FDB_COLUMN>(m_columns, key.column);
    if (column.type != FDB_TYPE_INT && column.type != FDB_TYPE_UINT && column.type != FDB_TYPE_STRING) return 0;
    // The part that sorts this column, looked for from the previous key's part on.
    DWORD p = partCursor;
    // The search starts from the previous key's part, so a key for an earlier part of the index
    // fails the search.
    while (p < view.index.keyPartCount &&
           ReadDescriptor<FDB_KEYPART>(m_keyParts, view.index.firstKeyPart + p).column != key.column)
      ++p;
    if (p >= view.index.keyPartCount) return 0;
    partCursor = p;
    const auto part = ReadDescriptor<FDB_KEYPART>(m_keyParts, view.index.firstKeyPart + p);
    switch (key.match) {
      case FDB_MATCH_LESS:
        last = std::min(last, Bound(view, part, key.value, first, last, false, broken));
        break;
      case FDB_MATCH_AT_MOST:
        last = std::min(last, Bound(view, part, key.value, first, last, true, broken));
        break;
      case FDB_MATCH_EQUAL:
        // The upper bound is searched from the new first, so EQUAL keeps exactly the equal run.
        first = std::max(first, Bound(view, part, key.value, first, last, false, broken));
        last = std::min(last, Bound(view, part, key.value, first, last, true, broken));
        break;
      case FDB_MATCH_AT_LEAST:
        first = std::max(first, Bound(view, part, key.value, first, last, false, broken));
        break;
      case FDB_MATCH_GREATER:
        first = std::max(first, Bound(view, part, key.value, first, last, true, broken));
        break;
      case FDB_MATCH_PREFIX: {
        if (column.type != FDB_TYPE_STRING) return 0;
        auto* prefix = static_cast<LPCWSTR>(key.value);
        const size_t length = wcslen(prefix);
        // An empty prefix matches every record and leaves the range as it is.
        if (length == 0) break;
        first = std::max(first, Bound(view, part, prefix, first, last, false, broken));
        last = std::min(last, PrefixEnd(view, part, prefix, length, first, last, broken));
        break;
      }
      default:
        return 0;
    }
    // A record that could not be reached makes the whole search return 0, rather than a partial
    // range.
    if (broken) return 0;
  }
  if (!StillAsOpened()) return 0;
  if (firstOut) *firstOut = first;
  return first < last ? last - first : 0;
}

BOOL CFastDB::FastDbGetTimeZone(DWORD timezoneId, TIME_ZONE_INFORMATION* zone) const {
  // Table 5 holds the time zones, so a database with no such table has no zones.
  if (timezoneId == 0 || !zone || m_tableCount <= 5) return FALSE;
  const BYTE* record = FastDbFind(5, &timezoneId, nullptr);
  if (!record) return FALSE;
  // Field 16 of a time-zone record is the file offset of a 172-byte TIME_ZONE_INFORMATION.
  const DWORD offset = FdbRecordDword(record, 16);
  if (offset == 0 || !Fits(m_size, offset, 172)) return FALSE;
  static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
  TIME_ZONE_INFORMATION read;
  std::memcpy(&read, m_base + offset, 172);
  // The zone is copied into a local first, so the caller's structure is left untouched when the
  // file has changed.
  if (!StillAsOpened()) return FALSE;
  *zone = read;
  return TRUE;
}

CFastDBExternalFilter::~CFastDBExternalFilter() { std::free(m_records); }

BOOL CFastDBExternalFilter::Fill(DWORD id, DWORD start, DWORD count, FILTER filter, LPARAM user) {
  m_count = 0;
  if (!m_db) return FALSE;
  // The buffer only ever grows. A failed realloc keeps the old buffer and leaves the count at 0.
  if (count > m_capacity) {
    auto* grown = static_cast<const BYTE**>(std::realloc(m_records, sizeof(const BYTE*) * count));
    if (!grown) return FALSE;
    m_records = grown;
    m_capacity = count;
  }
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* record = m_db->FastDbGetRecord(id, start + i);
    // Positions past the end give no record and are skipped. The filter may drop a record by
    // returning null, or return another record in its place.
    if (record && filter) record = filter(record, user);
    if (record) m_records[m_count++] = record;
  }
  return TRUE;
}
