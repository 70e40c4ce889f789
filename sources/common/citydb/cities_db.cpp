/*
 * Publishes the single open cities database through atomics, so that free functions such as
 * CitiesString and GetCitiesDatabase can reach it. HasCitiesSchema checks that a file matches the
 * tables, columns and indexes the program reads. The keypad ordering used by key comparisons is
 * also defined here. OpenFile and AttachImage first close, then open or attach through CFastDB,
 * reject a file that fails the schema check, and only then publish the size, base and object.
 * Close withdraws them only when this object is the published one.
 */
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "config/program_folder.h"

#include <win/text.h>

#include <atomic>

namespace {

// Set together by OpenFile or AttachImage and cleared together by Close. Null and 0 mean that no
// database is published.
std::atomic<const BYTE*> g_citiesBase{nullptr};
std::atomic<DWORD> g_citiesSize{0};
std::atomic<const CCitiesDB*> g_citiesDb{nullptr};

// Weights of the characters below 128 on a telephone keypad.
struct KeypadWeights {
  char16_t weight[128];
  // Each letter, in either case, gets the character of its key from '2' to '9'. Digits keep
  // themselves, space becomes '0', ':' stays ':', NUL stays 0, and every other character gets '1'.
  // For example, "Oslo" weighs as "6756".
  KeypadWeights() {
    weight[0] = 0;
    for (int c = 1; c < 128; ++c) weight[c] = u'1';
    const char* keys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
    for (int k = 0; k < 8; ++k)
      for (const char* c = keys[k]; *c; ++c) {
        weight[static_cast<int>(*c)] = static_cast<char16_t>(u'2' + k);
        weight[*c - 'a' + 'A'] = static_cast<char16_t>(u'2' + k);
      }
    for (int d = 0; d < 10; ++d) weight['0' + d] = static_cast<char16_t>(u'0' + d);
    weight[static_cast<int>(' ')] = u'0';
    weight[static_cast<int>(':')] = u':';
  }
  // Characters from 128 upward all weigh as '1'.
  char16_t Of(char16_t c) const { return c < 128 ? weight[c] : u'1'; }
};

// The string cell at a record offset of the open cities database.
LPCWSTR CitiesString(const BYTE* record, DWORD offset) {
  const BYTE* base = g_citiesBase.load();
  if (!record || !base) return u"";
  const DWORD cell = FdbRecordDword(record, offset);
  const DWORD size = g_citiesSize.load();
  // A cell must be a nonzero, even offset inside the file, and its text must end with a NUL before
  // the file ends; otherwise the empty string is returned.
  if (cell == 0 || cell % 2 || cell >= size) return u"";
  const auto* text = reinterpret_cast<const char16_t*>(base + cell);
  for (DWORD i = 0, room = (size - cell) / 2; i < room; ++i)
    if (text[i] == 0) return text;
  return u"";
}

// The schema the program reads and searches by: record sizes, the global columns, per index its
// table and leading key columns, and the default indexes the program finds records by id with.
constexpr DWORD kRecordSizes[CITYDB_TABLE_COUNT] = {CITY_RECORD_SIZE,        STATE_RECORD_SIZE,    COUNTRY_RECORD_SIZE,
                                                    CITY_NAME_RECORD_SIZE,   CODE_NUMBER_RECORD_SIZE,
                                                    TIMEZONE_RECORD_SIZE,    AIRPORT_RECORD_SIZE};

struct SchemaColumn {
  DWORD offset;
  bool text;
};
// The entries follow the global column numbers, because entry c is checked against column c of the
// file.
constexpr SchemaColumn kColumns[CITYDB_COLUMN_COUNT] = {
    {CITY_ID, false},        {CITY_COUNTRY, false},       {CITY_NAME, true},          {CITY_STATE, false},
    {STATE_ID, false},       {STATE_COUNTRY, false},      {STATE_NAME, true},         {STATE_SHORT_NAME, true},
    {COUNTRY_ID, false},     {COUNTRY_NAME, true},        {COUNTRY_SHORT_NAME, true}, {CITY_NAME_CITY, false},
    {CITY_NAME_TEXT, true},  {CODE_NUMBER_CITY, false},   {TIMEZONE_ID, false},       {TIMEZONE_NAME, true},
    {AIRPORT_ID, false},     {AIRPORT_STATION_CODE, true}, {AIRPORT_CITY, false},     {AIRPORT_CODE, true},
};

struct SchemaIndex {
  DWORD table;
  DWORD keyCount;
  DWORD keys[2];
};
// Entry i describes index FDB_INDEX_ID(i). Only its leading key columns are listed, since further
// key parts of the file are not checked.
constexpr SchemaIndex kIndexes[CITYDB_INDEX_COUNT] = {
    {CITYDB_TABLE_CITIES, 2, {CITYDB_COL_CITY_COUNTRY, CITYDB_COL_CITY_NAME}},
    {CITYDB_TABLE_CITIES, 2, {CITYDB_COL_CITY_STATE, CITYDB_COL_CITY_NAME}},
    {CITYDB_TABLE_CITIES, 1, {CITYDB_COL_CITY_NAME}},
    {CITYDB_TABLE_STATES, 2, {CITYDB_COL_STATE_COUNTRY, CITYDB_COL_STATE_NAME}},
    {CITYDB_TABLE_STATES, 2, {CITYDB_COL_STATE_COUNTRY, CITYDB_COL_STATE_SHORT_NAME}},
    {CITYDB_TABLE_COUNTRIES, 1, {CITYDB_COL_COUNTRY_NAME}},
    {CITYDB_TABLE_COUNTRIES, 1, {CITYDB_COL_COUNTRY_SHORT_NAME}},
    {CITYDB_TABLE_CITY_NAMES, 1, {CITYDB_COL_CITY_NAME_TEXT}},
    {CITYDB_TABLE_CITIES, 1, {CITYDB_COL_CITY_ID}},
    {CITYDB_TABLE_CODE_NUMBERS, 1, {CITYDB_COL_CODE_NUMBER_CITY}},
    {CITYDB_TABLE_CITY_NAMES, 1, {CITYDB_COL_CITY_NAME_CITY}},
    {CITYDB_TABLE_AIRPORTS, 1, {CITYDB_COL_AIRPORT_CITY}},
    {CITYDB_TABLE_AIRPORTS, 1, {CITYDB_COL_AIRPORT_CODE}},
    {CITYDB_TABLE_STATES, 1, {CITYDB_COL_STATE_ID}},
    {CITYDB_TABLE_COUNTRIES, 1, {CITYDB_COL_COUNTRY_ID}},
    {CITYDB_TABLE_TIME_ZONES, 1, {CITYDB_COL_TIMEZONE_ID}},
    {CITYDB_TABLE_AIRPORTS, 1, {CITYDB_COL_AIRPORT_ID}},
};

// A 0 entry means the table's default index is not checked; this applies to city names and code
// numbers.
constexpr DWORD kDefaultIndexes[CITYDB_TABLE_COUNT] = {
    CITYDB_CITIES_BY_ID, CITYDB_STATES_BY_ID, CITYDB_COUNTRIES_BY_ID, 0, 0, CITYDB_TIME_ZONES_BY_ID, CITYDB_AIRPORTS_BY_ID};

}  // namespace

// A file may hold more tables, columns, indexes and key parts than these, and records longer
// than the program reads; what the program reads must be what it expects.
bool HasCitiesSchema(const CFastDB& db) {
  // Counts smaller than the program's make the file unusable, while larger counts are accepted.
  if (db.GetTableCount() < CITYDB_TABLE_COUNT || db.GetColumnCount() < CITYDB_COLUMN_COUNT ||
      db.GetIndexCount() < CITYDB_INDEX_COUNT)
    return false;
  for (DWORD t = 0; t < CITYDB_TABLE_COUNT; ++t) {
    FDB_TABLE table;
    // Records may be longer than the program expects, but never shorter.
    if (!db.GetTableInfo(t, &table) || table.recordSize < kRecordSizes[t]) return false;
    if (kDefaultIndexes[t] && table.defaultIndex != kDefaultIndexes[t]) return false;
  }
  for (DWORD c = 0; c < CITYDB_COLUMN_COUNT; ++c) {
    FDB_COLUMN column;
    // Offsets must match exactly. For the type, a text column must be a string, and a number
    // column may be either signed or unsigned.
    if (!db.GetColumnInfo(c, &column) || column.offset != kColumns[c].offset) return false;
    const bool text = column.type == FDB_TYPE_STRING;
    const bool number = column.type == FDB_TYPE_INT || column.type == FDB_TYPE_UINT;
    if (kColumns[c].text ? !text : !number) return false;
  }
  for (DWORD i = 0; i < CITYDB_INDEX_COUNT; ++i) {
    FDB_INDEX index;
    if (!db.GetIndexInfo(i, &index) || index.table != kIndexes[i].table) return false;
    for (DWORD k = 0; k < kIndexes[i].keyCount; ++k) {
      FDB_KEYPART part;
      if (!db.GetKeyPartInfo(i, k, &part) || part.column != kIndexes[i].keys[k]) return false;
    }
  }
  return true;
}

// A length of size_t(-1) makes the comparison run until the first string ends.
int KeypadCompare(LPCWSTR a, LPCWSTR b) { return KeypadCompareN(a, b, static_cast<size_t>(-1)); }

int KeypadCompareN(LPCWSTR a, LPCWSTR b, size_t length) {
  static const KeypadWeights weights;
  if (!a) a = u"";
  if (!b) b = u"";
  for (size_t i = 0; i < length; ++i) {
    // The strings are compared by weight, so "Bath" and "Cath" (both "2284") compare equal.
    const int d = weights.Of(a[i]) - weights.Of(b[i]);
    if (d != 0) return d;
    // Equal weights at a NUL mean both strings ended here, because only NUL weighs 0.
    if (a[i] == 0) return 0;
  }
  return 0;
}

int CompareRecordNames(const BYTE* a, const BYTE* b) {
  return _wcsicmp(CitiesString(a, CITY_NAME), CitiesString(b, CITY_NAME));
}

const BYTE* GetCitiesDbBase() { return g_citiesBase.load(); }
const CCitiesDB* GetCitiesDatabase() { return g_citiesDb.load(); }

CCitiesDB::~CCitiesDB() { Close(); }

void CCitiesDB::Close() {
  // Closing an instance that is not the published one leaves the published database untouched.
  if (g_citiesDb.load() == this) {
    g_citiesDb.store(nullptr);
    g_citiesBase.store(nullptr);
    g_citiesSize.store(0);
  }
  // The published pointers are cleared before the file is unmapped, so the published base never
  // names freed memory.
  CFastDB::Close();
}

BOOL CCitiesDB::OpenFile(LPCWSTR path) {
  Close();
  if (!CFastDB::Open(path, GUID_CitiesDatabase) || !HasCitiesSchema(*this)) {
    // The second Close releases whatever the failed open or schema check left behind.
    Close();
    return FALSE;
  }
  // The size is stored before the base. A reader in CitiesString that sees the new base therefore
  // also sees its size.
  g_citiesSize.store(GetSize());
  g_citiesBase.store(GetBase());
  g_citiesDb.store(this);
  return TRUE;
}

BOOL CCitiesDB::AttachImage(const BYTE* base, DWORD size) {
  Close();
  if (!Attach(base, size, &GUID_CitiesDatabase) || !HasCitiesSchema(*this)) {
    Close();
    return FALSE;
  }
  g_citiesSize.store(GetSize());
  g_citiesBase.store(GetBase());
  g_citiesDb.store(this);
  return TRUE;
}

BOOL CCitiesDB::Open() {
  // The file is data\Weather.db below the program folder.
  CString path = GetProgramFolder() + u"data\\Weather.db";
  return OpenFile(path);
}
