// Reading the device registry as other programs see it, for checking what the store wrote.
#pragma once

#include <win/registry.h>
#include <win/text.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qor::test {

// Builds the path below HKEY_LOCAL_MACHINE; an empty `below` gives the component key itself, and
// "Settings" gives the component key plus a backslash and "Settings".
inline std::u16string Path(const std::u16string& below) {
  return u"Software\\Qor Software House\\Shared\\Components\\Ambrel" + (below.empty() ? u"" : u"\\" + below);
}

// Read-only view of one key below the component key. A key that cannot be opened leaves m_key
// null, and every reader then answers nullopt or an empty list instead of failing. Copying is
// deleted because the destructor closes the one handle.
class KeyView {
 public:
  explicit KeyView(const std::u16string& below) {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Path(below).c_str(), 0, KEY_READ, &m_key) != ERROR_SUCCESS) m_key = nullptr;
  }
  ~KeyView() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  KeyView(const KeyView&) = delete;
  KeyView& operator=(const KeyView&) = delete;

  bool Exists() const { return m_key != nullptr; }

  // Reads into a DWORD-sized buffer; a missing value, a failed read or any type other than
  // REG_DWORD gives nullopt.
  std::optional<DWORD> Dword(const char16_t* name) const {
    DWORD type = 0, value = 0, size = sizeof value;
    if (m_key == nullptr ||
        RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
      return std::nullopt;
    return value;
  }

  // REG_SZ data is raw bytes ending in zeros. The text takes size/2 UTF-16 units, so an odd byte
  // count drops its last byte, and trailing zero units are popped. For example, "Late" stored as
  // 10 bytes gives 5 units, then 4 characters.
  std::optional<std::u16string> String(const char16_t* name) const {
    auto bytes = Raw(name, REG_SZ);
    if (!bytes) return std::nullopt;
    std::u16string text(bytes->size() / 2, u'\0');
    std::copy(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(text.size() * 2),
              reinterpret_cast<BYTE*>(text.data()));
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
  }

  std::optional<std::vector<BYTE>> Binary(const char16_t* name) const { return Raw(name, REG_BINARY); }

  // Indexes from 0 until enumeration stops succeeding, which ends the loop past the last subkey,
  // then sorts so checks do not depend on the registry's order.
  std::vector<std::u16string> Subkeys() const {
    std::vector<std::u16string> names;
    for (DWORD i = 0; m_key != nullptr; ++i) {
      WCHAR name[256];
      DWORD length = 256;
      if (RegEnumKeyExW(m_key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Enumerates value names the same way as Subkeys, sorted for the same reason.
  std::vector<std::u16string> Values() const {
    std::vector<std::u16string> names;
    for (DWORD i = 0; m_key != nullptr; ++i) {
      WCHAR name[256];
      DWORD length = 256;
      if (RegEnumValueW(m_key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // The first query learns only the type and size, so a wrong type is refused before anything is
  // allocated. After the read, the buffer is resized to the size the second call reports.
  std::optional<std::vector<BYTE>> Raw(const char16_t* name, DWORD wantedType) const {
    DWORD type = 0, size = 0;
    if (m_key == nullptr || RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != wantedType)
      return std::nullopt;
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(m_key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    bytes.resize(size);
    return bytes;
  }

  HKEY m_key = nullptr;
};

// Writes a value below the component key, creating the keys on the way.
inline void PutDword(const std::u16string& below, const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, Path(below).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

// The size counts the terminating zero, at two bytes per UTF-16 unit.
inline void PutString(const std::u16string& below, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, Path(below).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

inline void PutBinary(const std::u16string& below, const char16_t* name, const std::vector<BYTE>& bytes) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, Path(below).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

}  // namespace qor::test
