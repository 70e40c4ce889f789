// Small helpers shared by the registry tests.
#pragma once

#include <win/registry.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {

// An open key closed at the end of the scope.
class ScopedKey {
 public:
  ScopedKey() = default;
  // Takes the key over and closes it on destruction.
  explicit ScopedKey(HKEY key) : key_(key) {}
  ~ScopedKey() {
    // Null is skipped, so an empty ScopedKey, or one left null by a failed open, closes nothing.
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return key_; }
  // The Reg calls write a handle into this slot; a handle already held there is overwritten
  // without being closed.
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

inline HKEY CreateKey(HKEY root, const char16_t* path, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  DWORD d = 0;
  // A failure is recorded for the test, but the null key is still returned, so the caller carries
  // on.
  EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &d), ERROR_SUCCESS);
  if (disposition) *disposition = d;
  return key;
}

inline LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

inline LONG SetString(HKEY key, const char16_t* name, const std::u16string& text) {
  // The size includes the terminating null: "ab" gives (2 + 1) * 2 = 6 bytes.
  return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

// The value's type and bytes, or the error that reading it gave.
struct StoredValue {
  LONG error = ERROR_SUCCESS;
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

inline StoredValue ReadValue(HKEY key, const char16_t* name) {
  StoredValue v;
  DWORD size = 0;
  // This first call, with no buffer, only asks for the size; the second call reads into a buffer
  // of that size, which is then trimmed to the size actually returned.
  v.error = RegQueryValueEx(key, name, nullptr, &v.type, nullptr, &size);
  if (v.error != ERROR_SUCCESS) return v;
  v.bytes.resize(size);
  v.error = RegQueryValueEx(key, name, nullptr, &v.type, v.bytes.data(), &size);
  v.bytes.resize(size);
  return v;
}

inline std::vector<BYTE> DwordBytes(DWORD value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  // Copies the DWORD's four bytes in host order, the same layout SetDword stores.
  return std::vector<BYTE>(p, p + 4);
}

inline std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[MAX_PATH];
    DWORD cch = MAX_PATH;
    // Enumeration stops at the first error of any kind, and on success cch holds the name length
    // without the terminator.
    if (RegEnumKeyEx(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  return names;
}

inline std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[MAX_PATH];
    DWORD cch = MAX_PATH;
    if (RegEnumValue(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  return names;
}

}  // namespace qor::test
