/*
 * Keeps, under one mutex, the resource tables that loaded objects register through the C entry
 * points, grouped by the link map of the object each table belongs to. QorRegisterResources files
 * a table under its owner, QorUnregisterResources takes it out again, and TablesOf hands a copy of
 * one owner's list to readers.
 */
#include "resource_registry.h"

#include "module_table.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace qor::resources {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<const void*, std::vector<const Table*>> tables;
};

Registry& GetRegistry() {
  static Registry* registry = new Registry;  // tables unregister during static destruction
  return *registry;
}

}  // namespace

// Returns a copy, so the caller can walk it after the lock is released. An owner with no tables
// gives an empty list.
std::vector<const Table*> TablesOf(const void* linkMap) {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  auto it = r.tables.find(linkMap);
  return it == r.tables.end() ? std::vector<const Table*>{} : it->second;
}

}  // namespace qor::resources

extern "C" void QorRegisterResources(const qor::resources::Table* table) {
  if (!table) return;
  if (table->version != qor::resources::kTableVersion) {
    std::fprintf(stderr, "resources: table of version %u ignored (expected %u)\n", table->version,
                 qor::resources::kTableVersion);
    return;
  }
  // The owner is looked up from the table's own address, so each table is filed under the object
  // it lives in.
  const void* owner = qor::modules::LinkMapOf(table);
  auto& r = qor::resources::GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  r.tables[owner].push_back(table);
}

extern "C" void QorUnregisterResources(const qor::resources::Table* table) {
  auto& r = qor::resources::GetRegistry();
  std::lock_guard<std::mutex> guard(r.mutex);
  for (auto it = r.tables.begin(); it != r.tables.end(); ++it) {
    auto& list = it->second;
    for (auto t = list.begin(); t != list.end(); ++t) {
      if (*t == table) {
        list.erase(t);
        // An emptied owner loses its key. Returning right after the erasures keeps both loops from
        // touching invalidated iterators. A table that was never registered changes nothing.
        if (list.empty()) r.tables.erase(it);
        return;
      }
    }
  }
}
