// The device services registered under HKEY_LOCAL_MACHINE "Services": each subkey with a
// library ("Dll") and an entry prefix ("Prefix"), started in ascending "Order".
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

struct SERVICE_ENTRY {
  std::u16string key;
  std::u16string dll;
  std::u16string prefix;
  DWORD order = 0;
  DWORD context = 0;
};

// Every usable entry, by Order (ties keep the registry's order).
std::vector<SERVICE_ENTRY> ReadRegisteredServices();
