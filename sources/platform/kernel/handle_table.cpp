#include <win/handle_table.h>

#include <unordered_map>

namespace qor::kernel {
namespace {

// Handle values start above the small numbers code might mistake for "no handle" and step by
// 4, as the device's do. 2^30 handles fit below the 32-bit limit; after that creation fails.
constexpr uint64_t kFirstHandle = 0x1000;
constexpr uint64_t kHandleStep = 4;
constexpr uint64_t kHandleLimit = 0xFFFFF000;

struct Table {
  std::mutex lock;
  uint64_t next = kFirstHandle;
  std::unordered_map<uint32_t, std::shared_ptr<KernelObject>> objects;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives static destructors of modules still closing handles
  return *table;
}

std::mutex& TheWaitLock() {
  static auto* lock = new std::mutex;  // outlives static destructors of modules still waiting
  return *lock;
}

uint32_t Key(HANDLE handle) {
  auto value = reinterpret_cast<uintptr_t>(handle);
  if (value == 0 || value > kHandleLimit || value % kHandleStep != 0) return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

std::unique_lock<std::mutex> WaitLock() { return std::unique_lock<std::mutex>(TheWaitLock()); }

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  if (table.next > kHandleLimit) return nullptr;
  auto value = static_cast<uint32_t>(table.next);
  table.next += kHandleStep;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  uint32_t key = Key(handle);
  if (key == 0) return nullptr;
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(key);
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  uint32_t key = Key(handle);
  if (key == 0) return false;
  std::shared_ptr<KernelObject> doomed;  // destroyed after the lock is released
  auto& table = TheTable();
  {
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(key);
    if (it == table.objects.end()) return false;
    doomed = std::move(it->second);
    table.objects.erase(it);
  }
  return true;
}

size_t OpenHandleCount() {
  auto& table = TheTable();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.objects.size();
}

}  // namespace qor::kernel
