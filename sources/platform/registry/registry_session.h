// The process's way into the registry: one connection to the current device's database and
// the table of open key handles, both behind one lock.
//
// HKEYs are not kernel handles: they live in this table only, are closed with RegCloseKey,
// and belong to the device that was current when they were opened. When the device root
// changes, the connection is reopened on the new device and older handles become invalid.
#pragma once

#include "registry_store.h"

#include <win/types.h>

#include <mutex>

namespace qor::registry {

class RegistrySession {
 public:
  // Takes the process's registry lock and makes sure the current device's database is open.
  RegistrySession();
  RegistrySession(const RegistrySession&) = delete;
  RegistrySession& operator=(const RegistrySession&) = delete;

  // ERROR_SUCCESS when the database opened; otherwise why not (nothing else may be called).
  LONG Status() const { return status_; }
  RegistryStore& Store() { return *store_; }

  // The key a handle stands for: a predefined root or an open handle of this device.
  LONG Resolve(HKEY hKey, KeyId* key) const;
  // Status(), then Resolve(): what every call on an open key begins with.
  LONG KeyOf(HKEY hKey, KeyId* key) const { return status_ != ERROR_SUCCESS ? status_ : Resolve(hKey, key); }
  HKEY NewHandle(KeyId key);
  LONG CloseHandle(HKEY hKey);

 private:
  std::unique_lock<std::mutex> lock_;
  LONG status_ = ERROR_SUCCESS;
  RegistryStore* store_ = nullptr;
};

}  // namespace qor::registry
