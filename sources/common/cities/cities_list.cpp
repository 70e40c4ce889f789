/*
 * Finds cities in the owned vector by id or by pointer, builds the registry path of a city's key,
 * and parses key names that must be plain decimal numbers.
 */
#include "cities/cities_list.h"

#include "text/text_helpers.h"

CQorCity* CCitiesList::FindById(DWORD id) const {
  if (id == 0) return nullptr;
  for (const auto& city : m_cities)
    if (city->id == id) return city.get();
  return nullptr;
}

int CCitiesList::IndexOf(const CQorCity* city) const {
  for (size_t i = 0; i < m_cities.size(); ++i)
    if (m_cities[i].get() == city) return static_cast<int>(i);
  return -1;
}

CString CityKeyPath(DWORD id) { return CString(QOR_CITIES_KEY u"\\") + FormatUInt(id); }

bool ParseDecimalKeyName(LPCWSTR name, DWORD* value) {
  if (!name || !*name) return false;
  unsigned long long n = 0;
  for (LPCWSTR c = name; *c; ++c) {
    if (*c < u'0' || *c > u'9') return false;
    n = n * 10 + static_cast<unsigned>(*c - u'0');
    // Checked after each digit, so "4294967296" is refused instead of wrapping to 0; leading zeros
    // are accepted.
    if (n > 0xFFFFFFFFull) return false;
  }
  *value = static_cast<DWORD>(n);
  return true;
}
