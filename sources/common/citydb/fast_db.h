// The reader of fast database files: the file is mapped read-only and searched in place.
// Records and strings handed out are addresses into the mapping, valid while the database stays
// open; no lookup copies a record or allocates. Opening touches only the header and descriptors,
// so a start that does not search pays a few pages, and every process holding the database
// shares the file's pages instead of keeping a private copy. The files opened this way are the
// program's own installed files: staging replaces them by rename (the open mapping keeps the old
// file) and never rewrites them in place.
//
// The file is outside input: Attach checks, besides the header, that every descriptor, table,
// order array and key part lies inside the file, and every access checks the record offset and
// string offset it follows, so a damaged file gives empty results instead of wild reads.
//
// A program outside the device may still rewrite the file in place while it is open (`cp` over
// it). What was checked stays true: the descriptors are copied at Attach, every other read is
// bounded by the size mapped, and the platform turns pages past a shortened file's end into
// zeros instead of a fault. A search or lookup that finds, once it has read, the file no longer
// as it was opened (its size or time of writing changed) refuses to answer, then and from then
// on: it never answers from a mixture of two files. Records and strings read after the answer
// read what the file holds then.
#pragma once

#include "citydb/fast_db_format.h"
#include "streams/file_mapping.h"

#include <win/cstring.h>

#include <atomic>
#include <vector>


class CFastDB {
 public:
  CFastDB() = default;
  virtual ~CFastDB();
  CFastDB(const CFastDB&) = delete;
  CFastDB& operator=(const CFastDB&) = delete;

  // Maps the file and attaches the mapping; on failure nothing stays open.
  BOOL Open(LPCWSTR path, const GUID& id);
  // Accepts a file image already in memory (not copied; it must outlive the attachment).
  BOOL Attach(const BYTE* base, DWORD size, const GUID* id);
  virtual void Close();
  BOOL IsOpen() const { return m_base != nullptr; }

  // Record count of a table, or of an index's table; 0 when closed or not valid.
  DWORD FastDbGetCount(DWORD id) const;
  // The record at a position of a table's stored order or of an index's order.
  const BYTE* FastDbGetRecord(DWORD id, DWORD position) const;
  // The first record, in index order, whose first key-part column equals the key (a table
  // searches through its default index). The key points at a 32-bit integer or a string.
  const BYTE* FastDbFind(DWORD id, const void* key, DWORD* position) const;
  // Number of records matching every key; they are positions *first ... *first + n - 1. A table
  // is searched through its default index (whose positions those are; none: 0). A prefix ends
  // where the records stop beginning with it as the key part compares them.
  DWORD FastDbSearch(DWORD id, const FDB_SEARCH_KEY* keys, DWORD count, DWORD* first) const;
  // Copies the 172-byte block of a time-zone record (table 5).
  BOOL FastDbGetTimeZone(DWORD timezoneId, TIME_ZONE_INFORMATION* zone) const;

  // The text of a string cell: "" for offset 0 or an offset that does not hold text.
  LPCWSTR GetString(DWORD cell) const;
  LPCWSTR GetRecordString(const BYTE* record, DWORD offset) const {
    return GetString(record ? FdbRecordDword(record, offset) : 0);
  }
  DWORD GetTableCount() const { return m_tableCount; }
  DWORD GetIndexCount() const { return m_indexCount; }
  DWORD GetColumnCount() const { return m_columnCount; }
  // Copies of the descriptors (an index by its number, not its identifier; a key part by its
  // number within its index); FALSE when there is none.
  BOOL GetTableInfo(DWORD table, FDB_TABLE* info) const;
  BOOL GetIndexInfo(DWORD index, FDB_INDEX* info) const;
  BOOL GetColumnInfo(DWORD column, FDB_COLUMN* info) const;
  BOOL GetKeyPartInfo(DWORD index, DWORD part, FDB_KEYPART* info) const;
  const BYTE* GetBase() const { return m_base; }
  DWORD GetSize() const { return m_size; }

 private:
  struct IndexView;
  bool ResolveIndex(DWORD id, IndexView& view) const;
  bool ResolveSearched(DWORD id, IndexView& view) const;
  bool CopyDescriptors(const BYTE* base, DWORD size, DWORD tables, DWORD indexes, DWORD columns);
  bool ValidateLayout() const;
  // False once the mapped file was found changed (always true for an image in memory).
  bool StillAsOpened() const;
  const BYTE* RecordAt(const IndexView& view, DWORD position) const;
  int CompareCell(const BYTE* record, const FDB_COLUMN& column, DWORD flags, const void* key) const;
  DWORD Bound(const IndexView& view, const FDB_KEYPART& part, const void* key, DWORD lo, DWORD hi, bool upper,
              bool& broken) const;
  DWORD PrefixEnd(const IndexView& view, const FDB_KEYPART& part, LPCWSTR prefix, size_t length, DWORD lo, DWORD hi,
                  bool& broken) const;

  CFileMapping m_mapping;  // the file when it was opened from a path
  mutable std::atomic<bool> m_fileChanged{false};
  std::vector<BYTE> m_descriptors;  // tables, indexes, columns and key parts, as checked
  const BYTE* m_base = nullptr;
  DWORD m_size = 0;
  DWORD m_tableCount = 0;
  DWORD m_indexCount = 0;
  DWORD m_columnCount = 0;
  DWORD m_keyPartCount = 0;
  const BYTE* m_tables = nullptr;
  const BYTE* m_indexes = nullptr;
  const BYTE* m_columns = nullptr;
  const BYTE* m_keyParts = nullptr;
};

// The program's cities database, "\data\Weather.db" in the program folder.
class CCitiesDB : public CFastDB {
 public:
  ~CCitiesDB() override;
  // Opens the file below the program folder; on success the program-wide base is this file's.
  // Besides the checks of every fast database, the file must have the cities schema: its record
  // sizes, column offsets and types, the tables and key columns of its indexes and the tables'
  // default indexes are the ones the program reads and searches with.
  BOOL Open();
  // The same for a file at a given device path (tools and tests).
  BOOL OpenFile(LPCWSTR path);
  // The same for a file image in memory (not copied; it must outlive the attachment).
  BOOL AttachImage(const BYTE* base, DWORD size);
  void Close() override;
};

class CCitiesDB;

// The base address of the open cities database (null while none is open): the string cells of
// its records are offsets from here.
const BYTE* GetCitiesDbBase();
// The open cities database that set that base (null while none is open).
const CCitiesDB* GetCitiesDatabase();

// Collects a run of an index's records into an array of record addresses.
class CFastDBExternalFilter {
 public:
  // Returns the record to keep (possibly another one) or null to drop it.
  typedef const BYTE* (*FILTER)(const BYTE* record, LPARAM user);

  explicit CFastDBExternalFilter(const CFastDB* db) : m_db(db) {}
  virtual ~CFastDBExternalFilter();
  CFastDBExternalFilter(const CFastDBExternalFilter&) = delete;
  CFastDBExternalFilter& operator=(const CFastDBExternalFilter&) = delete;

  // Positions start ... start + count - 1 of the table or index; FALSE when memory ran out.
  BOOL Fill(DWORD id, DWORD start, DWORD count, FILTER filter, LPARAM user);
  DWORD GetCount() const { return m_count; }
  const BYTE* GetAt(DWORD i) const { return i < m_count ? m_records[i] : nullptr; }
  const BYTE** GetRecords() { return m_records; }

 private:
  const CFastDB* m_db;
  DWORD m_count = 0;
  DWORD m_capacity = 0;
  const BYTE** m_records = nullptr;
};

// _wcsicmp of the string cells at offset 20 of two records of the cities database (a city's
// name, an airport's code); a missing record or offset 0 reads as "".
int CompareRecordNames(const BYTE* a, const BYTE* b);
// The string comparison of a key part with these flags (ignore case wins over keypad): what
// every search compares with, so a writer sorts its order arrays with it too.
int FastDbCompareText(LPCWSTR a, LPCWSTR b, DWORD flags);
// The same comparison of at most the first `length` characters of each text: zero when `a`
// begins with `b` (of that length) as the flags see text.
int FastDbCompareTextPrefix(LPCWSTR a, LPCWSTR b, size_t length, DWORD flags);
// True when the fast database has the cities schema (see CCitiesDB::Open).
bool HasCitiesSchema(const CFastDB& db);
// Compares two texts by telephone keypad weight: letters weigh their key's digit, digits
// themselves, the blank "0", ':' itself, everything else "1".
int KeypadCompare(LPCWSTR a, LPCWSTR b);
// The same over at most the first `length` characters.
int KeypadCompareN(LPCWSTR a, LPCWSTR b, size_t length);
