/*
 * Builds the Today screen's item list from HKLM "\Software\Microsoft\Today\Items": ReadEntries
 * turns each subkey into an ITEM_ENTRY sorted by Order. Load then loads each enabled item's
 * library and asks ordinal 240 for a window, passing the record it filled and the parent. Items
 * that give no library or no window are dropped with their library freed. Signature condenses the
 * same entries into text, so a caller can compare it with an earlier one to see the list change;
 * Unload destroys windows and frees libraries.
 */
#include "today_items.h"

#include <win/class_messages.h>

#include <algorithm>
#include <cwchar>

namespace {

constexpr LPCWSTR kItemsKey = u"\\Software\\Microsoft\\Today\\Items";

struct ITEM_ENTRY {
  std::u16string name;
  std::u16string library;
  DWORD order = 0;
  DWORD enabled = 0;
  DWORD options = 0;
};

DWORD ReadDword(HKEY key, LPCWSTR name, DWORD fallback) {
  DWORD value = 0, size = sizeof(value), type = 0;
  // A value of any other type or size than one DWORD gives the fallback.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    return fallback;
  return value;
}

std::u16string ReadText(HKEY key, LPCWSTR name) {
  WCHAR buffer[MAX_PATH] = {};
  // Room is kept for a terminator, and the last slot is forced to 0 below; a failed read gives an
  // empty text, which Load takes as no library.
  DWORD size = sizeof(buffer) - sizeof(WCHAR), type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::u16string();
  buffer[MAX_PATH - 1] = 0;
  return std::u16string(buffer);
}

std::vector<ITEM_ENTRY> ReadEntries() {
  std::vector<ITEM_ENTRY> entries;
  HKEY items = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kItemsKey, 0, KEY_READ, &items) != ERROR_SUCCESS) return entries;
  for (DWORD index = 0;; ++index) {
    WCHAR name[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (RegEnumKeyExW(items, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExW(items, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    ITEM_ENTRY entry;
    // Every openable subkey is kept, disabled or not, so Signature also sees enabling and
    // disabling; Load does the filtering.
    entry.name = name;
    entry.library = ReadText(key, u"DLL");
    entry.order = ReadDword(key, u"Order", 0);
    entry.enabled = ReadDword(key, u"Enabled", 0);
    entry.options = ReadDword(key, u"Options", 0);
    RegCloseKey(key);
    entries.push_back(std::move(entry));
  }
  RegCloseKey(items);
  // Order defaults to 0, so unnumbered items sort first, in enumeration order among equals.
  std::stable_sort(entries.begin(), entries.end(), [](const ITEM_ENTRY& a, const ITEM_ENTRY& b) { return a.order < b.order; });
  return entries;
}

// Cut to the field, terminated: an item's name has room for MAX_ITEMNAME - 1 characters.
template <size_t N>
void CopyText(WCHAR (&target)[N], const std::u16string& text) {
  const size_t n = std::min<size_t>(text.size(), N - 1);
  std::copy_n(text.begin(), n, target);
  target[n] = 0;
}

}  // namespace

std::u16string CTodayItems::Signature() {
  std::u16string signature;
  for (const ITEM_ENTRY& entry : ReadEntries()) {
    // For name "Clock", library "c.dll", enabled, Order 3, this appends "Clock|c.dll|1|" and then
    // the character with code 3; only Order's low 16 bits enter the text.
    signature += entry.name + u'|' + entry.library + u'|' + static_cast<char16_t>(u'0' + (entry.enabled != 0)) + u'|';
    signature += static_cast<char16_t>(entry.order & 0xFFFF);
  }
  return signature;
}

void CTodayItems::Load(HWND parent) {
  Unload();
  for (const ITEM_ENTRY& entry : ReadEntries()) {
    if (!entry.enabled || entry.library.empty()) continue;
    auto item = std::make_unique<TODAY_ITEM>();
    item->library = LoadLibraryW(entry.library.c_str());
    if (!item->library) continue;
    auto initialize = reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
        GetProcAddressW(item->library, MAKEINTRESOURCEW(ORDINAL_INITIALIZEITEM)));
    item->options = reinterpret_cast<PFNCUSTOMOPTIONSDLGPROC>(
        GetProcAddressW(item->library, MAKEINTRESOURCEW(ORDINAL_OPTIONSDIALOGPROC)));
    TODAYLISTITEM& record = item->record;
    CopyText(record.szName, entry.name);
    CopyText(record.szDLLPath, entry.library);
    record.tlit = tlitCustom;
    record.dwOrder = entry.order;
    record.fEnabled = TRUE;
    record.fOptions = entry.options != 0;
    record.hinstDLL = reinterpret_cast<HINSTANCE>(item->library);
    record.hwndCustom = initialize ? initialize(&record, parent) : nullptr;
    // An item without an initializer or a window is dropped here and its library freed.
    if (!record.hwndCustom) {
      FreeLibrary(item->library);
      continue;
    }
    // The height query points at this screen's record of the item, which the item writes. An
    // item written for the device may not declare it: its class takes it from this process only
    // from here on, whatever the item declared itself.
    WCHAR itemClass[256] = {};
    static const CLASSMESSAGEKIND kHeightQuery[] = {{WM_TODAYCUSTOM_QUERYREFRESHCACHE, CMK_POINTERS}};
    if (GetClassNameW(record.hwndCustom, itemClass, 256) > 0) DeclareClassMessages(itemClass, kHeightQuery, 1);
    m_items.push_back(std::move(item));
  }
}

void CTodayItems::Unload() {
  // Each window is destroyed before its library is freed, so it is not torn down after the library
  // that made it is gone.
  for (auto& item : m_items) {
    if (item->record.hwndCustom && IsWindow(item->record.hwndCustom)) DestroyWindow(item->record.hwndCustom);
    if (item->library) FreeLibrary(item->library);
  }
  m_items.clear();
}
