// Opening a device's registry database: the file's checks, its journal settings, its tables
// and root keys, and how its write-ahead log is kept small.
#include "registry_store.h"
#include "statement_use.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace qor::registry {
namespace {

// How long a write waits for another process's write before it gives up with ERROR_BUSY.
// Readers never wait: the log lets them read the last committed state beside a writer.
constexpr int kWriteWaitMs = 5000;
constexpr int kSchemaVersion = 1;

// The log is copied into the database file once it holds this many pages (4 KiB each); the
// copy stops short where a reader still needs older pages, so it waits for nobody.
constexpr int kCheckpointFrames = 500;
// Readers that never pause can keep that copy from ever finishing, and the log then grows
// without end; past this size the copy waits a moment for the readers and truncates the log.
// A moment is not enough on a busy machine, where a reader caught in the middle of a read waits
// longer than that for a processor: each copy that found a reader still there waits four times
// as long as the one before, until one truncates the log. The copy keeps other processes' writes
// waiting meanwhile, so its longest wait stays well inside theirs (kWriteWaitMs).
constexpr int kForcedCheckpointFrames = 1000;
constexpr int kForcedCheckpointWaitMs = 50;
constexpr int kLongestForcedCheckpointWaitMs = 1000;
// The log file is cut back to this size whenever it starts over.
constexpr const char* kJournalSizeLimitSql = "PRAGMA journal_size_limit = 2097152";

const char* const kStatementSql[] = {
    "BEGIN IMMEDIATE",
    "BEGIN DEFERRED",
    "COMMIT",
    "ROLLBACK",
    "SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2",
    "SELECT 1 FROM reg_keys WHERE id = ?1",
    "INSERT INTO reg_keys(parent, name, fold) VALUES (?1, ?2, ?3)",
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_keys k JOIN tree ON k.parent = tree.id) "
    "DELETE FROM reg_values WHERE key IN (SELECT id FROM tree)",
    "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_keys k JOIN tree ON k.parent = tree.id) "
    "DELETE FROM reg_keys WHERE id IN (SELECT id FROM tree)",
    // The value's row; else a row of NULLs while the key exists, so that a miss needs no second
    // read to tell a missing value from a deleted key. A hit never gets as far as the key.
    "SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2 "
    "UNION ALL SELECT NULL, NULL FROM reg_keys WHERE id = ?1 LIMIT 1",
    "INSERT INTO reg_values(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM reg_values WHERE key = ?1 AND fold = ?2",
    "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2",
    // Names are UTF-16 in the file, so a name's byte length halved is its length in characters.
    "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0) / 2 FROM reg_keys WHERE parent = ?1",
    "SELECT count(*), ifnull(max(length(CAST(name AS BLOB))), 0) / 2, ifnull(max(length(data)), 0) "
    "FROM reg_values WHERE key = ?1",
    "PRAGMA data_version",
    "SELECT 1 FROM reg_values WHERE key = ?1 AND fold = ?2 AND type = ?3 AND data = ?4",
};

const char* const kSchemaSql =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  fold TEXT NOT NULL,"
    "  UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  fold TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE(key, fold));";

const char16_t* const kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE"};

}  // namespace

LONG ErrorFromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // a statement that does not fit the file's tables
    case SQLITE_MISUSE:  // a statement that could not be prepared for them, stepped as null
      return ERROR_REGISTRY_CORRUPT;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

namespace {

// Takes away what others may do with an entry of this user's (a link is left alone).
void MakeOwnersAlone(const std::filesystem::path& path, mode_t keep) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
    chmod(path.c_str(), st.st_mode & keep);
}

// The registry holds favourite cities, server settings and the service's proxy strings: the
// device's folder, the database, its write-ahead log and its index are the device user's alone,
// whoever made them before (a folder or file an older build left readable is made so). SQLite
// makes the log and the index with the database's own permissions, so a new file starts private.
void KeepPrivate(const std::filesystem::path& file) {
  MakeOwnersAlone(file.parent_path(), 0700);
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  for (const char* suffix : {"", "-wal", "-shm"}) MakeOwnersAlone(file.string() + suffix, 0700);
}

}  // namespace

LONG RegistryStore::Open(const std::filesystem::path& file, std::unique_ptr<RegistryStore>* store) {
  store->reset();
  KeepPrivate(file);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? ERROR_REGISTRY_CORRUPT : ERROR_REGISTRY_IO_FAILED;
  }
  std::unique_ptr<RegistryStore> opened(new RegistryStore(db));
  LONG err = opened->Initialise();
  if (err != ERROR_SUCCESS) return err;
  *store = std::move(opened);
  return ERROR_SUCCESS;
}

RegistryStore::RegistryStore(sqlite3* db) : db_(db) {
  static uint32_t stores = 0;  // stores are made under the process's registry lock
  storeSerial_ = ++stores;
}

RegistryStore::~RegistryStore() {
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

LONG RegistryStore::Exec(const char* sql) { return ErrorFromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

LONG RegistryStore::Initialise() {
  sqlite3_extended_result_codes(db_, 0);
  sqlite3_busy_timeout(db_, kWriteWaitMs);
  // Names are UTF-16 everywhere else on the device; keeping them so in the file spares a
  // conversion on every lookup. Only takes effect when the file is new.
  LONG err = Exec("PRAGMA encoding = 'UTF-16le'");
  if (err != ERROR_SUCCESS) return err;
  if ((err = EnterWriteAheadLogging()) != ERROR_SUCCESS) return err;
  // A commit survives the death of its process at once; RegFlushKey adds the sync that makes
  // it survive a power loss too.
  if ((err = Exec("PRAGMA synchronous = NORMAL")) != ERROR_SUCCESS) return err;
  if ((err = Exec(kJournalSizeLimitSql)) != ERROR_SUCCESS) return err;
  nextForcedCheckpoint_ = kForcedCheckpointFrames;
  forcedCheckpointWaitMs_ = kForcedCheckpointWaitMs;
  sqlite3_wal_hook(db_, &RegistryStore::OnCommit, this);

  {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr);
    bool sound = false;
    if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      const unsigned char* verdict = sqlite3_column_text(s, 0);
      sound = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
    }
    sqlite3_finalize(s);
    if (!sound) return rc == SQLITE_ROW ? ERROR_REGISTRY_CORRUPT : ErrorFromSqlite(rc);
  }

  // A device whose registry is set up is opened by reading only, so that a process started
  // while another one is stopped in the middle of a write still gets its registry at once.
  int version = -1;
  if ((err = ReadSchemaVersion(&version)) != ERROR_SUCCESS) return err;
  if (version != 0 && version != kSchemaVersion) return ERROR_REGISTRY_CORRUPT;
  if (version == kSchemaVersion) {
    bool allRoots = true;
    for (int i = 0; i < 3 && allRoots; ++i) {
      LONG found = FindChild(0, FoldName(kRootNames[i]), &roots_[i]);
      if (found == ERROR_FILE_NOT_FOUND) allRoots = false;
      else if (found != ERROR_SUCCESS) return found;
    }
    if (allRoots) return ERROR_SUCCESS;
  }
  return CreateSchema();
}

LONG RegistryStore::EnterWriteAheadLogging() {
  // Switching a new file to WAL needs a moment alone with it, which the busy handler does not
  // wait for; another process opening the device at the same time just makes us try again.
  // A file already in WAL needs no lock for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  for (;;) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &s, nullptr);
    bool wal = false;
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        const unsigned char* mode = sqlite3_column_text(s, 0);
        wal = mode && std::strcmp(reinterpret_cast<const char*>(mode), "wal") == 0;
      }
    }
    sqlite3_finalize(s);
    if (wal) return ERROR_SUCCESS;
    if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED && rc != SQLITE_ROW)
      return ErrorFromSqlite(rc);
    if (std::chrono::steady_clock::now() > deadline) return ERROR_BUSY;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

LONG RegistryStore::ReadSchemaVersion(int* version) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) *version = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  return rc == SQLITE_ROW ? ERROR_SUCCESS : ErrorFromSqlite(rc);
}

sqlite3_stmt* RegistryStore::Prepared(Statement s) {
  if (!statements_[s])
    sqlite3_prepare_v3(db_, kStatementSql[s], -1, SQLITE_PREPARE_PERSISTENT, &statements_[s], nullptr);
  return statements_[s];
}

LONG RegistryStore::PrepareStatements() {
  for (int i = 0; i < kStatementCount; ++i)
    if (!Prepared(static_cast<Statement>(i))) return ERROR_REGISTRY_CORRUPT;
  return ERROR_SUCCESS;
}

LONG RegistryStore::CreateSchema() {
  LONG err = Exec("BEGIN IMMEDIATE");
  if (err != ERROR_SUCCESS) return err;
  auto fail = [this](LONG e) {
    Exec("ROLLBACK");
    return e;
  };
  // Another process may have set the file up while this one waited for the lock.
  int version = -1;
  if ((err = ReadSchemaVersion(&version)) != ERROR_SUCCESS) return fail(err);
  if (version != 0 && version != kSchemaVersion) return fail(ERROR_REGISTRY_CORRUPT);
  if (version == 0) {
    if ((err = Exec(kSchemaSql)) != ERROR_SUCCESS) return fail(err);
    if ((err = Exec("PRAGMA user_version = 1")) != ERROR_SUCCESS) return fail(err);
  }
  if ((err = PrepareStatements()) != ERROR_SUCCESS) return fail(err);
  for (int i = 0; i < 3; ++i) {
    const std::u16string_view name = kRootNames[i];
    const std::u16string fold = FoldName(name);
    LONG found = FindChild(0, fold, &roots_[i]);
    if (found == ERROR_FILE_NOT_FOUND) {
      Use insert(Prepared(kInsertKey));
      sqlite3_bind_int64(*insert, 1, 0);
      BindText(*insert, 2, name);
      BindText(*insert, 3, fold);
      int rc = sqlite3_step(*insert);
      if (rc != SQLITE_DONE) return fail(ErrorFromSqlite(rc));
      roots_[i] = sqlite3_last_insert_rowid(db_);
    } else if (found != ERROR_SUCCESS) {
      return fail(found);
    }
  }
  {
    ChangeCounter::Write counted(Counter());
    err = Exec("COMMIT");
  }
  if (err != ERROR_SUCCESS) return fail(err);
  return ERROR_SUCCESS;
}

int RegistryStore::OnCommit(void* self, sqlite3* db, const char* name, int frames) {
  RegistryStore& store = *static_cast<RegistryStore*>(self);
  if (frames < kCheckpointFrames) return SQLITE_OK;
  if (frames < store.nextForcedCheckpoint_) {
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
  }
  sqlite3_busy_timeout(db, store.forcedCheckpointWaitMs_);
  const int rc = sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(db, kWriteWaitMs);
  // A reader that stays (a stopped process) is not waited for again until the log has grown
  // by another step, and then longer.
  if (rc == SQLITE_OK) {
    store.nextForcedCheckpoint_ = kForcedCheckpointFrames;
    store.forcedCheckpointWaitMs_ = kForcedCheckpointWaitMs;
  } else {
    store.nextForcedCheckpoint_ = frames + kCheckpointFrames;
    store.forcedCheckpointWaitMs_ = std::min(4 * store.forcedCheckpointWaitMs_, kLongestForcedCheckpointWaitMs);
  }
  return SQLITE_OK;
}

LONG RegistryStore::Flush() {
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  return ErrorFromSqlite(rc);
}

}  // namespace qor::registry
