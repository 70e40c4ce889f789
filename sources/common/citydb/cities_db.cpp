#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "config/program_folder.h"

#include <win/text.h>

#include <atomic>

namespace {

std::atomic<const BYTE*> g_citiesBase{nullptr};
std::atomic<DWORD> g_citiesSize{0};
std::atomic<const CCitiesDB*> g_citiesDb{nullptr};

// Weights of the characters below 128 on a telephone keypad.
struct KeypadWeights {
  char16_t weight[128];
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
  char16_t Of(char16_t c) const { return c < 128 ? weight[c] : u'1'; }
};

// The string cell at a record offset of the open cities database.
LPCWSTR CitiesString(const BYTE* record, DWORD offset) {
  const BYTE* base = g_citiesBase.load();
  if (!record || !base) return u"";
  const DWORD cell = FdbRecordDword(record, offset);
  const DWORD size = g_citiesSize.load();
  if (cell == 0 || cell % 2 || cell >= size) return u"";
  const auto* text = reinterpret_cast<const char16_t*>(base + cell);
  for (DWORD i = 0, room = (size - cell) / 2; i < room; ++i)
    if (text[i] == 0) return text;
  return u"";
}

}  // namespace

int KeypadCompare(LPCWSTR a, LPCWSTR b) {
  static const KeypadWeights weights;
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    const int d = weights.Of(*a) - weights.Of(*b);
    if (d != 0) return d;
    if (*a == 0) return 0;
  }
}

int CompareRecordNames(const BYTE* a, const BYTE* b) {
  return _wcsicmp(CitiesString(a, CITY_NAME), CitiesString(b, CITY_NAME));
}

const BYTE* GetCitiesDbBase() { return g_citiesBase.load(); }
const CCitiesDB* GetCitiesDatabase() { return g_citiesDb.load(); }

CCitiesDB::~CCitiesDB() { Close(); }

void CCitiesDB::Close() {
  if (g_citiesDb.load() == this) {
    g_citiesDb.store(nullptr);
    g_citiesBase.store(nullptr);
    g_citiesSize.store(0);
  }
  CFastDB::Close();
}

BOOL CCitiesDB::OpenFile(LPCWSTR path) {
  Close();
  if (!CFastDB::Open(path, GUID_CitiesDatabase)) return FALSE;
  g_citiesSize.store(GetSize());
  g_citiesBase.store(GetBase());
  g_citiesDb.store(this);
  return TRUE;
}

BOOL CCitiesDB::Open() {
  CString path = GetProgramFolder() + u"data\\Weather.db";
  return OpenFile(path);
}
