// One device's registry database: the SQLite file "registry.db" in the device root, shared by
// every process of the device.
//
// Keys form a tree of rows (id, parent, name, folded name); values are rows (key, name, folded
// name, type, bytes). Ids are never reused, so a handle to a deleted key cannot reach a key
// created later. The caller serialises access to one store (one connection per process); the
// database itself serialises the processes: WAL, so that readers never wait for a writer, a
// bounded wait for writers, and each write in its own immediate transaction, committed before
// the call returns, and counted in the device's change counter (change_counter.h) around its
// commit. The lookups of one read share one snapshot, ended before the call returns. Opening a
// device that is set up takes no write lock.
#pragma once

#include "change_counter.h"
#include "name_fold.h"

#include <win/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qor::registry {

using KeyId = int64_t;

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine };

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLen = 0;     // characters
  DWORD values = 0;
  DWORD maxValueNameLen = 0;  // characters
  DWORD maxValueLen = 0;      // bytes
};

class RegistryStore {
 public:
  // Opens (creating when missing) the database. A file that is not a sound registry database
  // gives ERROR_REGISTRY_CORRUPT; one that cannot be opened ERROR_REGISTRY_IO_FAILED.
  static LONG Open(const std::filesystem::path& file, std::unique_ptr<RegistryStore>* store);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  KeyId Root(RootKey root) const { return roots_[static_cast<int>(root)]; }

  LONG OpenPath(KeyId base, const std::vector<PathComponent>& path, KeyId* key);
  LONG CreatePath(KeyId base, const std::vector<PathComponent>& path, KeyId* key, bool* created);
  LONG DeleteTree(KeyId base, const std::vector<PathComponent>& path);

  LONG QueryValue(KeyId key, std::u16string_view fold, LPDWORD type, LPBYTE data, LPDWORD cbData);
  LONG SetValue(KeyId key, std::u16string_view name, std::u16string_view fold, DWORD type, const BYTE* data,
                DWORD size);
  LONG DeleteValue(KeyId key, std::u16string_view fold);

  LONG EnumKey(KeyId key, DWORD index, LPWSTR name, LPDWORD cchName);
  LONG EnumValue(KeyId key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD type, LPBYTE data,
                 LPDWORD cbData);
  LONG QueryInfo(KeyId key, KeyInfo* info);

  // Copies the write-ahead log into the database file and syncs it to the disk.
  LONG Flush();
  // A stamp that differs from the last one read whenever any process, this one included, has
  // changed the registry since (see qor::registry::ChangeStamp): the device's change counter,
  // and the database's own data version where the counter can't be trusted.
  LONG ChangeStamp(uint64_t* stamp);

 private:
  enum Statement {
    kBegin, kBeginRead, kCommit, kRollback, kFindChild, kKeyExists, kInsertKey, kDeleteTreeValues, kDeleteTreeKeys,
    kQueryValue, kSetValue, kDeleteValue, kEnumKey, kEnumValue, kInfoKeys, kInfoValues, kDataVersion, kHoldsValue,
    kStatementCount
  };
  class Transaction;
  class ReadTransaction;

  explicit RegistryStore(sqlite3* db);
  LONG Initialise();
  LONG EnterWriteAheadLogging();
  LONG ReadSchemaVersion(int* version);
  // Prepares every statement not prepared yet: a new file's tables are checked against all of
  // them before its set-up is committed.
  LONG PrepareStatements();
  // Makes the tables and the root keys of a new file, under the write lock.
  LONG CreateSchema();
  // Keeps the write-ahead log small (SQLite's commit hook for it).
  static int OnCommit(void* self, sqlite3* db, const char* name, int frames);
  LONG Exec(const char* sql);
  // The statement, prepared at its first use: a process's first reads need a few of the
  // eighteen, and each preparation reads the file's schema. One that does not fit the file's
  // tables is null, which SQLite steps as a misuse: the call fails with ERROR_REGISTRY_CORRUPT.
  sqlite3_stmt* Prepared(Statement s);
  LONG FindChild(KeyId parent, std::u16string_view fold, KeyId* child);
  LONG KeyExists(KeyId key);  // ERROR_SUCCESS, or ERROR_KEY_DELETED
  LONG Walk(KeyId base, const std::vector<PathComponent>& path, KeyId* key);
  // Walk, through the keys this process reached before where they still exist.
  LONG FindPath(KeyId base, const std::vector<PathComponent>& path, KeyId* key);
  // What a lookup that found nothing means: the entry is missing, or its key is gone.
  LONG MissingOr(KeyId key, LONG missing);
  // Whether the key holds this value already, with this type and these bytes.
  bool HoldsValue(KeyId key, std::u16string_view fold, DWORD type, const BYTE* data, DWORD size);
  // The device's change counter, attached on first use; null when it can't be had.
  ChangeCounter* Counter();
  // The database's word on changes: moves with every commit of any connection, this one's too.
  // A read transaction of its own.
  LONG DataVersion(uint64_t* stamp);
  // Whether a commit the counter did not count happened since the last look (done every so
  // many asks or seconds, and at the first).
  void LookForUncountedWrites();

  sqlite3* db_;
  std::array<sqlite3_stmt*, kStatementCount> statements_{};
  std::array<KeyId, 3> roots_{};
  int nextForcedCheckpoint_ = 0;
  int forcedCheckpointWaitMs_ = 0;  // how long the next forced copy waits for the readers
  // The key each path walked before reached, by its base key and folded components.
  std::unordered_map<std::u16string, KeyId> reachedKeys_;

  std::unique_ptr<ChangeCounter> counter_;
  bool counterTried_ = false;
  // Parts of every counted stamp: which of the process's stores it is (a process moves between
  // devices, whose counts may well agree), and how many times a commit the counter did not count
  // was found.
  uint32_t storeSerial_ = 0;
  uint32_t uncountedFound_ = 0;
  bool dataVersionKnown_ = false;
  uint64_t dataVersion_ = 0;
  unsigned asksSinceLook_ = 0;
  int64_t nextLookMs_ = 0;
};

// Win32 error code for an SQLite result code.
LONG ErrorFromSqlite(int rc);

}  // namespace qor::registry
