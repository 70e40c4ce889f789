// An ordered list of cities that owns them.
#pragma once

#include "cities/qor_city.h"

#include <memory>
#include <vector>

class CCitiesList {
 public:
  CCitiesList() = default;
  virtual ~CCitiesList() = default;
  CCitiesList(const CCitiesList&) = delete;
  CCitiesList& operator=(const CCitiesList&) = delete;

  int GetCount() const { return static_cast<int>(m_cities.size()); }
  // Null for an index outside the list.
  CQorCity* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_cities[static_cast<size_t>(index)].get() : nullptr;
  }
  // The first city with that id; null for id 0.
  CQorCity* FindById(DWORD id) const;
  // -1 when the city is not in the list.
  int IndexOf(const CQorCity* city) const;
  void RemoveAll() { m_cities.clear(); }

 protected:
  void Append(std::unique_ptr<CQorCity> city) { m_cities.push_back(std::move(city)); }
  // Deletes the city at the index.
  void RemoveAt(int index) { m_cities.erase(m_cities.begin() + index); }
  void Swap(int a, int b) { std::swap(m_cities[static_cast<size_t>(a)], m_cities[static_cast<size_t>(b)]); }
  std::vector<std::unique_ptr<CQorCity>> m_cities;
};

// The path of a city's key below HKEY_CURRENT_USER.
CString CityKeyPath(DWORD id);
// Reads a key name that is one unsigned decimal number and nothing else (city and source keys).
bool ParseDecimalKeyName(LPCWSTR name, DWORD* value);
