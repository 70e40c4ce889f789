#include "registry_session.h"

#include <win/device.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace qor::registry {
namespace {

constexpr uintptr_t kFirstPredefined = 0x80000000u;
constexpr uintptr_t kLastPredefined = 0x80000002u;
// Handles count up from here and stay below the predefined keys.
constexpr uint32_t kFirstHandle = 0x100;
constexpr uint32_t kLastHandle = 0x7FFFFFFF;

struct ProcessRegistry {
  std::mutex lock;
  unsigned generation = 0;
  std::unique_ptr<RegistryStore> store;
  std::unordered_map<uint32_t, KeyId> handles;
  uint32_t nextHandle = kFirstHandle;
};

ProcessRegistry& Process() {
  // Never destroyed: modules unloaded late at exit may still close their keys.
  static ProcessRegistry* registry = new ProcessRegistry;
  return *registry;
}

}  // namespace

RegistrySession::RegistrySession() : lock_(Process().lock) {
  ProcessRegistry& p = Process();
  const unsigned generation = qor::device::RootGeneration();
  if (p.generation != generation) {
    p.store.reset();
    p.handles.clear();
    p.generation = generation;
  }
  if (!p.store) {
    // A failed open is tried again on the next call: the file may have been repaired since. A
    // device without its folder (removed while this process ran on) has no registry to open:
    // the folder is not made again here.
    status_ = RegistryStore::Open(qor::device::Root() / "registry.db", &p.store);
    if (status_ != ERROR_SUCCESS) return;
  }
  store_ = p.store.get();
}

LONG RegistrySession::Resolve(HKEY hKey, KeyId* key) const {
  const uintptr_t value = reinterpret_cast<uintptr_t>(hKey);
  if (value >= kFirstPredefined && value <= kLastPredefined) {
    *key = store_->Root(static_cast<RootKey>(value - kFirstPredefined));
    return ERROR_SUCCESS;
  }
  const ProcessRegistry& p = Process();
  auto it = value <= kLastHandle ? p.handles.find(static_cast<uint32_t>(value)) : p.handles.end();
  if (it == p.handles.end()) return ERROR_INVALID_HANDLE;
  *key = it->second;
  return ERROR_SUCCESS;
}

HKEY RegistrySession::NewHandle(KeyId key) {
  ProcessRegistry& p = Process();
  uint32_t value = p.nextHandle;
  while (p.handles.count(value)) value = value == kLastHandle ? kFirstHandle : value + 1;
  p.nextHandle = value == kLastHandle ? kFirstHandle : value + 1;
  p.handles.emplace(value, key);
  return reinterpret_cast<HKEY>(static_cast<uintptr_t>(value));
}

LONG RegistrySession::CloseHandle(HKEY hKey) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(hKey);
  if (value >= kFirstPredefined && value <= kLastPredefined) return ERROR_SUCCESS;
  if (value > kLastHandle) return ERROR_INVALID_HANDLE;
  return Process().handles.erase(static_cast<uint32_t>(value)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace qor::registry
