// Fuzz target of the "index.dat" reader. Each input is written as the index of a cache folder
// that also holds a few numbered files, a backup copy and a file of the owner's; the cache then
// loads it. Checked: every record names an existing file of the recorded size, the total adds
// up, a file that a valid line names is never deleted, and nothing else in the folder is touched.
// The text reader alone is also checked: what it reads is written back and read the same.
#include "filecache/cache_index.h"
#include "filecache/file_cache.h"
#include "fuzz_device.h"
#include "streams/file_mapping.h"

#include <win/device.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

const std::filesystem::path& Root() { return qor::fuzz::FuzzDeviceRoot("qor-index-fuzz"); }

void Put(const std::filesystem::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "index reader: %s\n", what);
  std::abort();
}

bool SameRecord(const CACHE_FILE_REC& a, const CACHE_FILE_REC& b) {
  return a.number == b.number && a.createdDate == b.createdDate && a.createdTime == b.createdTime &&
         a.lastUsedDate == b.lastUsedDate && a.lastUsedTime == b.lastUsedTime && a.size == b.size &&
         a.group == b.group && a.extra == b.extra && a.name == b.name;
}

void CheckTextReader(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  for (const CACHE_FILE_REC& record : ParseCacheIndex(text.data(), text.size())) {
    Check(record.number != 0, "a record without a number");
    const CString line = FormatCacheIndexLine(record);
    const auto again = ParseCacheIndex(static_cast<LPCWSTR>(line), static_cast<size_t>(line.GetLength()));
    Check(again.size() == 1 && SameRecord(again[0], record), "a record written back reads otherwise");
  }
}

void CheckCacheLoad(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Root() / "Cache";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder / "77");
  const char* contents[] = {"one", "twotwo", "three3333"};
  for (int n = 1; n <= 3; ++n) Put(folder / std::to_string(n), contents[n - 1], std::strlen(contents[n - 1]));
  Put(folder / "0000", "backup", 6);
  Put(folder / "owner.txt", "mine", 4);
  Put(folder / "index.dat", data, size);

  std::set<DWORD> named;
  DWORD length = 0;
  if (WCHAR* text = LoadTextFile(u"\\Cache\\index.dat", &length)) {
    for (const CACHE_FILE_REC& record : ParseCacheIndex(text, length)) named.insert(record.number);
    std::free(text);
  }

  CFileCache cache;
  cache.SetFolder(u"\\Cache\\");
  Check(std::filesystem::exists(folder / "owner.txt"), "a file of the owner was touched");
  Check(std::filesystem::is_directory(folder / "77"), "a folder was touched");
  for (int n = 1; n <= 3; ++n)
    if (named.count(static_cast<DWORD>(n))) Check(std::filesystem::exists(folder / std::to_string(n)), "a named file was lost");

  std::vector<DWORD> numbers;
  cache.GetFileNumbers(numbers, 0);
  ULONGLONG total = 0;
  for (DWORD n : numbers) {
    CACHE_FILE_REC record;
    Check(cache.GetFileInfo(n, record, FALSE) != 0, "a listed number has no record");
    Check(named.count(n) == 1, "a record that no valid line names");
    const std::filesystem::path file = folder / std::to_string(n);
    Check(std::filesystem::is_regular_file(file), "a record without its file");
    Check(std::filesystem::file_size(file) == record.size, "a record of the wrong size");
    Check(cache.FindByName(record.name) != 0, "a record whose name finds nothing");
    total += record.size;
  }
  Check(cache.GetTotalSize() == total, "the total does not add up");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  CheckTextReader(data, size);
  CheckCacheLoad(data, size);
  return 0;
}
