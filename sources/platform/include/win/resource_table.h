// The compiled form of a module's resources, as the resource compiler (tools/rescomp) writes
// it into the module. Each compiled script defines one table and registers it when the module
// is loaded (and unregisters it when the module goes), so FindResource finds it through the
// module's handle; programs and libraries work alike.
#pragma once

#include <cstdint>

namespace qor::resources {

struct Entry {
  const char16_t* typeName;  // null for a numbered type (typeId)
  uint32_t typeId;
  const char16_t* name;      // null for a numbered resource (nameId)
  uint32_t nameId;
  const unsigned char* data;
  uint32_t size;
};

struct Table {
  uint32_t version;  // kTableVersion
  uint32_t count;
  const Entry* entries;
};

constexpr uint32_t kTableVersion = 1;

}  // namespace qor::resources

extern "C" {
// Called by the compiled table's registration as its module loads and unloads.
void QorRegisterResources(const qor::resources::Table* table);
void QorUnregisterResources(const qor::resources::Table* table);
}
