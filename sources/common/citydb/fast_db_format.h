// The layout of a fast database file: a header, descriptor areas, fixed-size records, UTF-16
// strings addressed by file offset, and sorted arrays of record offsets. All numbers are
// little-endian 32-bit words; every offset counts from the start of the file.
#pragma once

#include <win/types.h>

#include <cstring>

#define FASTDB_MAGIC 0x21424446u  // "FDB!"
#define FASTDB_VERSION 7u
#define FASTDB_HEADER_SIZE 40u

// Header words.
enum : DWORD {
  FASTDB_HEADER_MAGIC = 0,
  FASTDB_HEADER_VERSION = 4,
  FASTDB_HEADER_GUID = 8,
  FASTDB_HEADER_TABLES = 24,
  FASTDB_HEADER_INDEXES = 28,
  FASTDB_HEADER_COLUMNS = 32,
};

struct FDB_TABLE {
  DWORD dataOffset;    // first record
  DWORD recordSize;
  DWORD recordCount;
  DWORD defaultIndex;  // index identifier, 0 = none
};

struct FDB_INDEX {
  DWORD orderOffset;   // array of record offsets, 0 = the table's stored order
  DWORD table;
  DWORD firstKeyPart;
  DWORD keyPartCount;
};

struct FDB_COLUMN {
  DWORD offset;  // within the record
  DWORD type;
};

struct FDB_KEYPART {
  DWORD unused;
  DWORD column;
  DWORD flags;
};

static_assert(sizeof(FDB_TABLE) == 16 && sizeof(FDB_INDEX) == 16 && sizeof(FDB_COLUMN) == 8 &&
              sizeof(FDB_KEYPART) == 12);

// Column types.
enum : DWORD { FDB_TYPE_INT = 0, FDB_TYPE_UINT = 1, FDB_TYPE_STRING = 3 };

// Key-part compare flags; without either, strings compare by code unit.
enum : DWORD { FDB_KEY_IGNORE_CASE = 0x1, FDB_KEY_KEYPAD = 0x2 };

// Identifiers below the table count name tables; these name indexes.
#define FDB_INDEX_BASE 0x10000u
#define FDB_INDEX_ID(n) (FDB_INDEX_BASE + (n))

// Match kinds of a search key.
enum : DWORD {
  FDB_MATCH_LESS = 0,
  FDB_MATCH_AT_MOST = 1,
  FDB_MATCH_EQUAL = 2,
  FDB_MATCH_AT_LEAST = 3,
  FDB_MATCH_GREATER = 4,
  FDB_MATCH_PREFIX = 5,
};

// One condition of a range search: the value is a 32-bit integer for integer columns and a
// zero-terminated UTF-16 string for string columns.
struct FDB_SEARCH_KEY {
  DWORD match;
  DWORD column;
  const void* value;
};

// Records and descriptors are read through these, so a file needs no particular alignment.
inline DWORD FdbReadDword(const void* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}
inline DWORD FdbRecordDword(const BYTE* record, DWORD offset) { return FdbReadDword(record + offset); }
inline LONG FdbRecordLong(const BYTE* record, DWORD offset) { return static_cast<LONG>(FdbReadDword(record + offset)); }
