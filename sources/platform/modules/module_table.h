// The process's loaded modules: the program itself and every library that LoadLibrary loaded,
// each once, with its load count. A module's handle (its HINSTANCE) is a handle value from the
// kernel handle table, so it is unique and never reused while the process runs.
#pragma once

#include "file_object.h"

#include <win/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace qor::modules {

struct Module {
  HMODULE handle = nullptr;
  void* library = nullptr;           // dlopen handle
  const void* linkMap = nullptr;     // the loader's record of the object, keys its resources
  std::filesystem::path host;
  qor::files::FileId id;
  std::shared_ptr<qor::files::FileObject> pin;  // keeps the file open for reading (libraries)
  int loadCount = 0;
  bool isProgram = false;
  bool pinned = false;  // never unmapped: FreeLibrary leaves the library in memory
};

// Guards the table and every Module in it; held while a library loads or unloads (and its
// DllMain runs), so it is recursive for DllMain calling back into the loader.
std::unique_lock<std::recursive_mutex> LockModules();

// The program's module, made on first use. Never null.
std::shared_ptr<Module> ProgramModule();
// The module of a handle (null: the program), or null for an unknown handle.
std::shared_ptr<Module> FindByHandle(HMODULE handle);
// The loaded library whose host file is still `id`, or null.
std::shared_ptr<Module> FindByFileId(const qor::files::FileId& id);
std::shared_ptr<Module> FindByLinkMap(const void* linkMap);
// The first module for which `match` is true (the program included).
std::shared_ptr<Module> FindIf(const std::function<bool(const Module&)>& match);

void Add(std::shared_ptr<Module> module);
void Remove(HMODULE handle);

// The link map of the object that holds `address`, or null.
const void* LinkMapOf(const void* address);
// The device path of a module's file; one outside the device counts as one in "\Windows".
std::u16string DevicePathOf(const Module& module);

}  // namespace qor::modules
