// FindResource and the calls on a found resource.
#include "module_table.h"
#include "resource_lookup.h"
#include "resource_registry.h"

#include <win/device_paths.h>
#include <win/kernel.h>
#include <win/modules.h>

#include <string_view>

namespace qor::resources {
namespace {

// A resource type or name: a number (MAKEINTRESOURCE(n) or the text "#n") or a text.
struct ResourceId {
  bool isNumber = false;
  uint32_t number = 0;
  std::u16string_view text;

  // MAKEINTRESOURCE values become numbers directly. Texts of the form "#digits" become numbers
  // too, so "#12" gives 12. A non-digit such as in "#1a" leaves the id as text, and the bound is
  // checked before each new digit.
  explicit ResourceId(LPCWSTR id) {
    if (IS_INTRESOURCE(id)) {
      isNumber = true;
      number = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(id));
      return;
    }
    text = id;
    if (text.size() > 1 && text[0] == u'#') {
      uint32_t value = 0;
      for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9' || value > 0xFFFF) return;
        value = value * 10 + (c - u'0');
      }
      isNumber = true;
      number = value;
    }
  }

  // A numbered id matches only entries without a name text that carry the same number. A text id
  // matches only named entries, ignoring case.
  bool Matches(const char16_t* entryText, uint32_t entryNumber) const {
    if (isNumber) return !entryText && entryNumber == number;
    return entryText && qor::device::EqualsIgnoreCase(entryText, text);
  }
};

// An unknown module gives no tables rather than an error.
std::vector<const Table*> TablesOfModule(HMODULE module) {
  auto m = qor::modules::FindByHandle(module);
  if (!m) return {};
  return TablesOf(m->linkMap);
}

}  // namespace

// Null ids are rejected before the module is checked. Tables are searched in registration order,
// and the first entry matching both type and name wins.
const Entry* Find(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!qor::modules::FindByHandle(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ResourceId wantedType(type), wantedName(name);
  // Records whether any entry had the wanted type, so a miss can be reported as a missing name
  // rather than a missing type.
  bool typeSeen = false;
  for (const Table* table : TablesOfModule(module)) {
    for (uint32_t i = 0; i < table->count; ++i) {
      const Entry& e = table->entries[i];
      if (!wantedType.Matches(e.typeName, e.typeId)) continue;
      typeSeen = true;
      if (wantedName.Matches(e.name, e.nameId)) return &e;
    }
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

// Accepts a pointer only if it falls inside the entries array of one of this module's tables.
bool BelongsTo(HMODULE module, const Entry* entry) {
  if (!entry) return false;
  for (const Table* table : TablesOfModule(module))
    if (entry >= table->entries && entry < table->entries + table->count) return true;
  return false;
}

}  // namespace qor::resources

// The handle is the entry's own address. Null comes with the last error set by Find.
extern "C" HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  const auto* entry = qor::resources::Find(hModule, lpName, lpType);
  return reinterpret_cast<HRSRC>(const_cast<qor::resources::Entry*>(entry));
}

// The returned handle is a pointer to the entry's bytes inside the module.
extern "C" HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const auto* entry = reinterpret_cast<const qor::resources::Entry*>(hResInfo);
  if (!qor::resources::BelongsTo(hModule, entry)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(entry->data);
}

extern "C" DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const auto* entry = reinterpret_cast<const qor::resources::Entry*>(hResInfo);
  if (!qor::resources::BelongsTo(hModule, entry)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return entry->size;
}

// The handle from LoadResource already points at the data.
extern "C" LPVOID LockResource(HGLOBAL hResData) { return hResData; }

// Resource data lives in its module; there is nothing to free.
extern "C" BOOL FreeResource(HGLOBAL) { return FALSE; }
