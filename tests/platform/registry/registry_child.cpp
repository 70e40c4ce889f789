// Child process for the registry's cross-process tests. It works on the device named by
// QOR_DEVICE_ROOT, under HKEY_CURRENT_USER "Test".
//
//   registry_child write <prefix> <count>   writes <prefix><i> = i for i in [0, count)
//   registry_child pingpong <parity> <rounds>
//       waits until "Turn" has the given parity, then writes Turn + 1, until Turn reaches rounds
//   registry_child stream                   writes "v<i>" (4 KiB) and "Last" = i for i = 0, 1, ...
//       forever, printing i on stdout after each committed write
//   registry_child read <name>              prints the DWORD value <name>; fails when it cannot
//   registry_child readloop                 reads "Last" over and over until killed
//   registry_child replace <top> [<path> <value>]
//       deletes the key <top> with all below it, then (when given) creates <path> anew with the
//       DWORD "Mark" = <value>
//   registry_child hold                     takes the database's write lock as a writer does,
//       prints 1, stops itself (SIGSTOP) in the middle of its write, and commits once continued
//   registry_child foreign <name> <value>   rewrites the existing value <name> (of any key) as the
//       DWORD <value> with SQLite alone, as a program that writes the file without the registry's
//       functions would
//   registry_child set <path> <name> <value>  sets the DWORD <name> of HKEY_LOCAL_MACHINE <path>,
//       making the key when it is missing
//   registry_child delete <path>            deletes HKEY_LOCAL_MACHINE <path> with all below it
#include <win/device.h>
#include <win/registry.h>

#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::u16string Name(const std::string& text) { return std::u16string(text.begin(), text.end()); }

HKEY OpenTestKey() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    std::fprintf(stderr, "cannot open the test key\n");
    std::exit(3);
  }
  return key;
}

bool SetDword(HKEY key, const std::u16string& name, DWORD value) {
  return RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
}

int Write(const std::string& prefix, int count) {
  HKEY key = OpenTestKey();
  for (int i = 0; i < count; ++i)
    if (!SetDword(key, Name(prefix + std::to_string(i)), static_cast<DWORD>(i))) return 4;
  RegCloseKey(key);
  return 0;
}

int PingPong(DWORD parity, DWORD rounds) {
  HKEY key = OpenTestKey();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    DWORD turn = 0, size = 4;
    LONG err = RegQueryValueEx(key, u"Turn", nullptr, nullptr, reinterpret_cast<BYTE*>(&turn), &size);
    if (err == ERROR_SUCCESS) {
      if (turn >= rounds) return 0;
      if (turn % 2 == parity && !SetDword(key, u"Turn", turn + 1)) return 4;
    }
    if (std::chrono::steady_clock::now() > deadline) return 5;
    std::this_thread::yield();
  }
}

int Stream() {
  HKEY key = OpenTestKey();
  std::vector<BYTE> block(4096);
  for (DWORD i = 0;; ++i) {
    for (size_t b = 0; b < block.size(); ++b) block[b] = static_cast<BYTE>(i * 31 + b);
    if (RegSetValueEx(key, Name("v" + std::to_string(i)).c_str(), 0, REG_BINARY, block.data(),
                      static_cast<DWORD>(block.size())) != ERROR_SUCCESS ||
        !SetDword(key, u"Last", i))
      return 4;
    std::printf("%u\n", i);
    std::fflush(stdout);
  }
}

int Read(const std::string& name) {
  HKEY key = OpenTestKey();
  DWORD value = 0, size = 4;
  const LONG err = RegQueryValueEx(key, Name(name).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  if (err != ERROR_SUCCESS) {
    std::fprintf(stderr, "read failed: %ld\n", static_cast<long>(err));
    return 4;
  }
  std::printf("%u\n", value);
  return 0;
}

int ReadLoop() {
  HKEY key = OpenTestKey();
  for (;;) {
    DWORD value = 0, size = 4;
    RegQueryValueEx(key, u"Last", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  }
}

int Replace(const std::string& top, const std::string& path, const char* mark) {
  HKEY key = OpenTestKey();
  const LONG deleted = RegDeleteKey(key, Name(top).c_str());
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return 4;
  if (mark) {
    HKEY created = nullptr;
    if (RegCreateKeyEx(key, Name(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
            ERROR_SUCCESS ||
        !SetDword(created, u"Mark", static_cast<DWORD>(std::atoi(mark))))
      return 5;
    RegCloseKey(created);
  }
  RegCloseKey(key);
  return 0;
}

int Hold() {
  sqlite3* db = nullptr;
  const std::string file = (qor::device::Root() / "registry.db").string();
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 3;
  sqlite3_busy_timeout(db, 10000);
  if (sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM reg_values WHERE name = 'none'", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    return 4;
  std::printf("1\n");
  std::fflush(stdout);
  raise(SIGSTOP);
  const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK ? 0 : 5;
}

int Foreign(const std::string& name, DWORD value) {
  sqlite3* db = nullptr;
  const std::string file = (qor::device::Root() / "registry.db").string();
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 3;
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, "UPDATE reg_values SET type = 4, data = ?1 WHERE name = ?2", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_blob(s, 1, &value, sizeof value, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_STATIC);
    rc = sqlite3_step(s);
  }
  const bool changed = rc == SQLITE_DONE && sqlite3_changes(db) == 1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return changed ? 0 : 4;
}

int SetMachineValue(const std::string& path, const std::string& name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, Name(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 3;
  const bool set = SetDword(key, Name(name), value);
  RegCloseKey(key);
  return set ? 0 : 4;
}

int DeleteMachineKey(const std::string& path) {
  return RegDeleteKey(HKEY_LOCAL_MACHINE, Name(path).c_str()) == ERROR_SUCCESS ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) return Write(argv[2], std::atoi(argv[3]));
  if (mode == "pingpong" && argc == 4)
    return PingPong(static_cast<DWORD>(std::atoi(argv[2])), static_cast<DWORD>(std::atoi(argv[3])));
  if (mode == "stream") return Stream();
  if (mode == "read" && argc == 3) return Read(argv[2]);
  if (mode == "readloop") return ReadLoop();
  if (mode == "replace" && argc == 3) return Replace(argv[2], "", nullptr);
  if (mode == "replace" && argc == 5) return Replace(argv[2], argv[3], argv[4]);
  if (mode == "hold") return Hold();
  if (mode == "foreign" && argc == 4) return Foreign(argv[2], static_cast<DWORD>(std::atoll(argv[3])));
  if (mode == "set" && argc == 5) return SetMachineValue(argv[2], argv[3], static_cast<DWORD>(std::atoll(argv[4])));
  if (mode == "delete" && argc == 3) return DeleteMachineKey(argv[2]);
  std::fprintf(stderr,
               "usage: registry_child write|pingpong|stream|read|readloop|replace|hold|foreign|set|delete ...\n");
  return 2;
}
