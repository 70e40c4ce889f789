// The registry's change stamp: what a program that watches some keys asks, once a second or so,
// to learn whether it must read them again.
#include "registry_store.h"

#include <sqlite3.h>

#include <time.h>

namespace qor::registry {
namespace {

// Stamps from the counter have the top bit set; stamps from the database's data version, which
// stands in where the counter can't be trusted, have it clear. A change from one kind to the
// other thus always reads as a change.
constexpr uint64_t kCounted = uint64_t{1} << 63;
constexpr int kStoreShift = 52;     // 11 bits: the process's store
constexpr int kUncountedShift = 40;  // 12 bits: commits found that the counter missed
constexpr uint64_t kDoneMask = (uint64_t{1} << kUncountedShift) - 1;

// A commit the counter misses (a program that writes the database without it, or one that could
// not have the counter) is looked for this often: a read transaction every minute or so costs
// the process at rest next to nothing, and no such write goes unseen for longer.
constexpr unsigned kAsksPerLook = 64;
constexpr int64_t kLookEveryMs = 60000;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

ChangeCounter* RegistryStore::Counter() {
  if (!counterTried_) {
    counterTried_ = true;
    counter_ = ChangeCounter::Open();
  }
  return counter_.get();
}

LONG RegistryStore::DataVersion(uint64_t* stamp) {
  // The data version moves with every commit of another connection; this connection's own
  // changes are counted apart.
  sqlite3_stmt* s = Prepared(kDataVersion);
  const int rc = sqlite3_step(s);
  const uint64_t version = rc == SQLITE_ROW ? static_cast<uint64_t>(sqlite3_column_int64(s, 0)) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) return ErrorFromSqlite(rc);
  *stamp = ((version << 32) ^ static_cast<uint64_t>(sqlite3_total_changes64(db_))) & ~kCounted;
  return ERROR_SUCCESS;
}

void RegistryStore::LookForUncountedWrites() {
  const int64_t now = NowMs();
  if (dataVersionKnown_ && ++asksSinceLook_ < kAsksPerLook && now < nextLookMs_) return;
  asksSinceLook_ = 0;
  nextLookMs_ = now + kLookEveryMs;
  uint64_t version = 0;
  if (DataVersion(&version) != ERROR_SUCCESS) return;
  // Counted commits move the version too; a look that finds it moved then costs the caller one
  // read more, which is cheaper than telling the two apart.
  if (dataVersionKnown_ && version != dataVersion_) ++uncountedFound_;
  dataVersion_ = version;
  dataVersionKnown_ = true;
}

LONG RegistryStore::ChangeStamp(uint64_t* stamp) {
  ChangeCounter* counter = Counter();
  uint64_t done = 0;
  if (!counter || !counter->Settled(&done)) return DataVersion(stamp);
  // After the counter: a commit the look finds is then one that the caller's next read sees.
  LookForUncountedWrites();
  *stamp = kCounted | (uint64_t{storeSerial_ & 0x7FF} << kStoreShift) |
           (uint64_t{uncountedFound_ & 0xFFF} << kUncountedShift) | (done & kDoneMask);
  return ERROR_SUCCESS;
}

}  // namespace qor::registry
