// Keys and values in a device's registry database: lookups, writes and enumeration.
#include "registry_store.h"
#include "statement_use.h"
#include "value_copy.h"

#include <sqlite3.h>

namespace qor::registry {
namespace {

// Paths remembered with the key they reached; the memory starts over when it is full.
constexpr size_t kMaxReachedKeys = 256;

// Empty data too gets a real address, so that it is kept as an empty blob rather than NULL.
int BindBlob(sqlite3_stmt* s, int i, const void* data, DWORD size) {
  static const char kEmpty = 0;
  return sqlite3_bind_blob(s, i, size ? data : &kEmpty, static_cast<int>(size), SQLITE_STATIC);
}

// The name in `column` of the current row, into the caller's buffer.
LONG CopyNameColumn(sqlite3_stmt* s, int column, LPWSTR name, LPDWORD cchName) {
  const void* text = sqlite3_column_text16(s, column);
  const size_t length = static_cast<size_t>(sqlite3_column_bytes16(s, column)) / sizeof(char16_t);
  return CopyNameOut(static_cast<const char16_t*>(text), length, name, cchName);
}

// The value whose type is in `column` of the current row and whose data is in the next column,
// into the caller's buffers.
LONG CopyValueColumns(sqlite3_stmt* s, int column, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  const DWORD storedType = static_cast<DWORD>(sqlite3_column_int64(s, column));
  const void* bytes = sqlite3_column_blob(s, column + 1);
  const int size = sqlite3_column_bytes(s, column + 1);
  return CopyValueOut(storedType, bytes, static_cast<size_t>(size), type, data, cbData);
}

// The base key's id, then each folded component after a '\\', which no component holds.
std::u16string ReachedKeyName(KeyId base, const std::vector<PathComponent>& path) {
  std::u16string name(reinterpret_cast<const char16_t*>(&base), sizeof base / sizeof(char16_t));
  for (const PathComponent& part : path) {
    name.push_back(u'\\');
    name.append(part.fold);
  }
  return name;
}

}  // namespace

// BEGIN IMMEDIATE takes the database's write lock at once (waiting for another process's
// write), so the reads inside see the state that the write will change.
class RegistryStore::Transaction {
 public:
  explicit Transaction(RegistryStore& store) : store_(store) {}
  ~Transaction() {
    if (active_) StepOnce(store_.Prepared(kRollback));
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  LONG Begin() {
    int rc = StepOnce(store_.Prepared(kBegin));
    active_ = rc == SQLITE_DONE;
    return active_ ? ERROR_SUCCESS : ErrorFromSqlite(rc);
  }
  LONG Commit() {
    int rc;
    {
      ChangeCounter::Write counted(store_.Counter());
      rc = StepOnce(store_.Prepared(kCommit));
    }
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);  // the destructor rolls back
    active_ = false;
    return ERROR_SUCCESS;
  }

 private:
  RegistryStore& store_;
  bool active_ = false;
};

// Each statement outside a transaction takes and drops its own read lock on the log, which is
// two system calls; the lookups of one call share a single snapshot instead. Within a write
// transaction the reads are already part of it and nothing more is done.
class RegistryStore::ReadTransaction {
 public:
  explicit ReadTransaction(RegistryStore& store) : store_(store) {
    if (sqlite3_get_autocommit(store_.db_)) active_ = StepOnce(store_.Prepared(kBeginRead)) == SQLITE_DONE;
  }
  ~ReadTransaction() {
    if (!active_) return;
    // A snapshot left open would hide every later write from this process and hold the log
    // back, so a failed end is rolled back.
    StepOnce(store_.Prepared(kCommit));
    if (!sqlite3_get_autocommit(store_.db_)) StepOnce(store_.Prepared(kRollback));
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  RegistryStore& store_;
  bool active_ = false;
};

LONG RegistryStore::FindChild(KeyId parent, std::u16string_view fold, KeyId* child) {
  Use s(Prepared(kFindChild));
  sqlite3_bind_int64(*s, 1, parent);
  BindText(*s, 2, fold);
  int rc = sqlite3_step(*s);
  if (rc == SQLITE_ROW) {
    *child = sqlite3_column_int64(*s, 0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ErrorFromSqlite(rc);
}

LONG RegistryStore::KeyExists(KeyId key) {
  Use s(Prepared(kKeyExists));
  sqlite3_bind_int64(*s, 1, key);
  int rc = sqlite3_step(*s);
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ErrorFromSqlite(rc);
}

LONG RegistryStore::MissingOr(KeyId key, LONG missing) {
  LONG exists = KeyExists(key);
  return exists == ERROR_SUCCESS ? missing : exists;
}

LONG RegistryStore::Walk(KeyId base, const std::vector<PathComponent>& path, KeyId* key) {
  ReadTransaction snapshot(*this);
  if (path.empty()) {
    LONG err = KeyExists(base);
    if (err == ERROR_SUCCESS) *key = base;
    return err;
  }
  KeyId at = base;
  for (size_t i = 0; i < path.size(); ++i) {
    LONG err = FindChild(at, path[i].fold, &at);
    if (err == ERROR_FILE_NOT_FOUND && i == 0) return MissingOr(base, err);
    if (err != ERROR_SUCCESS) return err;
  }
  *key = at;
  return ERROR_SUCCESS;
}

// A key's row never changes (no rename, no move), a key is deleted only together with every
// key below it, and ids are never reused. So a key found by a path is still the one that path
// reaches for as long as it exists, whatever else another process changed meanwhile; looking
// that up is one read where the walk takes one per component.
LONG RegistryStore::FindPath(KeyId base, const std::vector<PathComponent>& path, KeyId* key) {
  if (path.size() < 2) return Walk(base, path, key);
  std::u16string name = ReachedKeyName(base, path);
  if (auto it = reachedKeys_.find(name); it != reachedKeys_.end()) {
    const LONG exists = KeyExists(it->second);
    if (exists == ERROR_SUCCESS) {
      *key = it->second;
      return ERROR_SUCCESS;
    }
    reachedKeys_.erase(it);
    if (exists != ERROR_KEY_DELETED) return exists;
  }
  const LONG err = Walk(base, path, key);
  if (err == ERROR_SUCCESS) {
    if (reachedKeys_.size() >= kMaxReachedKeys) reachedKeys_.clear();
    reachedKeys_.emplace(std::move(name), *key);
  }
  return err;
}

LONG RegistryStore::OpenPath(KeyId base, const std::vector<PathComponent>& path, KeyId* key) {
  return FindPath(base, path, key);
}

LONG RegistryStore::CreatePath(KeyId base, const std::vector<PathComponent>& path, KeyId* key, bool* created) {
  *created = false;
  // Most creates find the key already there; they need no write lock.
  LONG err = FindPath(base, path, key);
  if (err != ERROR_FILE_NOT_FOUND) return err;

  Transaction tx(*this);
  if ((err = tx.Begin()) != ERROR_SUCCESS) return err;
  if ((err = KeyExists(base)) != ERROR_SUCCESS) return err;
  KeyId at = base;
  bool madeLast = false;
  for (const PathComponent& part : path) {
    err = FindChild(at, part.fold, &at);
    madeLast = false;
    if (err == ERROR_FILE_NOT_FOUND) {
      Use insert(Prepared(kInsertKey));
      sqlite3_bind_int64(*insert, 1, at);
      BindText(*insert, 2, part.name);
      BindText(*insert, 3, part.fold);
      int rc = sqlite3_step(*insert);
      if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
      at = sqlite3_last_insert_rowid(db_);
      madeLast = true;
    } else if (err != ERROR_SUCCESS) {
      return err;
    }
  }
  if ((err = tx.Commit()) != ERROR_SUCCESS) return err;
  *key = at;
  *created = madeLast;
  return ERROR_SUCCESS;
}

LONG RegistryStore::DeleteTree(KeyId base, const std::vector<PathComponent>& path) {
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  Transaction tx(*this);
  LONG err = tx.Begin();
  if (err != ERROR_SUCCESS) return err;
  KeyId key = 0;
  if ((err = Walk(base, path, &key)) != ERROR_SUCCESS) return err;
  for (Statement st : {kDeleteTreeValues, kDeleteTreeKeys}) {
    Use s(Prepared(st));
    sqlite3_bind_int64(*s, 1, key);
    int rc = sqlite3_step(*s);
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  }
  return tx.Commit();
}

LONG RegistryStore::QueryValue(KeyId key, std::u16string_view fold, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  Use s(Prepared(kQueryValue));
  sqlite3_bind_int64(*s, 1, key);
  BindText(*s, 2, fold);
  int rc = sqlite3_step(*s);
  if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
  if (rc != SQLITE_ROW) return ErrorFromSqlite(rc);
  if (sqlite3_column_type(*s, 0) == SQLITE_NULL) return ERROR_FILE_NOT_FOUND;
  return CopyValueColumns(*s, 0, type, data, cbData);
}

bool RegistryStore::HoldsValue(KeyId key, std::u16string_view fold, DWORD type, const BYTE* data, DWORD size) {
  Use s(Prepared(kHoldsValue));
  sqlite3_bind_int64(*s, 1, key);
  BindText(*s, 2, fold);
  sqlite3_bind_int64(*s, 3, type);
  if (BindBlob(*s, 4, data, size) != SQLITE_OK) return false;
  return sqlite3_step(*s) == SQLITE_ROW;
}

LONG RegistryStore::SetValue(KeyId key, std::u16string_view name, std::u16string_view fold, DWORD type,
                             const BYTE* data, DWORD size) {
  if (size > static_cast<DWORD>(INT32_MAX)) return ERROR_INVALID_PARAMETER;
  // A value set to what it holds already changes nothing: no write lock, no commit, and nothing
  // for the programs that watch the registry to read again. Found so in the last committed
  // state, the set counts as done then; the name's case stays as it was, as a rewrite keeps it.
  if (HoldsValue(key, fold, type, data, size)) return ERROR_SUCCESS;
  Transaction tx(*this);
  LONG err = tx.Begin();
  if (err != ERROR_SUCCESS) return err;
  if ((err = KeyExists(key)) != ERROR_SUCCESS) return err;
  {
    Use s(Prepared(kSetValue));
    sqlite3_bind_int64(*s, 1, key);
    BindText(*s, 2, name);
    BindText(*s, 3, fold);
    sqlite3_bind_int64(*s, 4, type);
    // Larger than SQLite keeps (about 1 GB): SQLITE_TOOBIG, refused as a bad parameter.
    int rc = BindBlob(*s, 5, data, size);
    if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
    rc = sqlite3_step(*s);
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  }
  return tx.Commit();
}

LONG RegistryStore::DeleteValue(KeyId key, std::u16string_view fold) {
  Transaction tx(*this);
  LONG err = tx.Begin();
  if (err != ERROR_SUCCESS) return err;
  {
    Use s(Prepared(kDeleteValue));
    sqlite3_bind_int64(*s, 1, key);
    BindText(*s, 2, fold);
    int rc = sqlite3_step(*s);
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  }
  if (sqlite3_changes(db_) == 0) return MissingOr(key, ERROR_FILE_NOT_FOUND);
  return tx.Commit();
}

LONG RegistryStore::EnumKey(KeyId key, DWORD index, LPWSTR name, LPDWORD cchName) {
  ReadTransaction snapshot(*this);
  {
    Use s(Prepared(kEnumKey));
    sqlite3_bind_int64(*s, 1, key);
    sqlite3_bind_int64(*s, 2, index);
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) return CopyNameColumn(*s, 0, name, cchName);
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  }
  return MissingOr(key, ERROR_NO_MORE_ITEMS);
}

LONG RegistryStore::EnumValue(KeyId key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD type, LPBYTE data,
                              LPDWORD cbData) {
  ReadTransaction snapshot(*this);
  {
    Use s(Prepared(kEnumValue));
    sqlite3_bind_int64(*s, 1, key);
    sqlite3_bind_int64(*s, 2, index);
    int rc = sqlite3_step(*s);
    if (rc == SQLITE_ROW) {
      const LONG err = CopyNameColumn(*s, 0, name, cchName);
      return err != ERROR_SUCCESS ? err : CopyValueColumns(*s, 1, type, data, cbData);
    }
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
  }
  return MissingOr(key, ERROR_NO_MORE_ITEMS);
}

LONG RegistryStore::QueryInfo(KeyId key, KeyInfo* info) {
  ReadTransaction snapshot(*this);
  LONG err = KeyExists(key);
  if (err != ERROR_SUCCESS) return err;
  {
    Use s(Prepared(kInfoKeys));
    sqlite3_bind_int64(*s, 1, key);
    int rc = sqlite3_step(*s);
    if (rc != SQLITE_ROW) return ErrorFromSqlite(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    info->subKeys = static_cast<DWORD>(sqlite3_column_int64(*s, 0));
    info->maxSubKeyLen = static_cast<DWORD>(sqlite3_column_int64(*s, 1));
  }
  Use s(Prepared(kInfoValues));
  sqlite3_bind_int64(*s, 1, key);
  int rc = sqlite3_step(*s);
  if (rc != SQLITE_ROW) return ErrorFromSqlite(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
  info->values = static_cast<DWORD>(sqlite3_column_int64(*s, 0));
  info->maxValueNameLen = static_cast<DWORD>(sqlite3_column_int64(*s, 1));
  info->maxValueLen = static_cast<DWORD>(sqlite3_column_int64(*s, 2));
  return ERROR_SUCCESS;
}

}  // namespace qor::registry
