/*
 * Keeps the process's module table behind one recursive mutex: a map from handle to Module, plus
 * the program's own entry, which is made on first use. Each handle comes from the kernel handle
 * table by inserting a ModuleToken, and Remove drops both the map entry and the handle. Lookups
 * scan the map by handle, file id, link map or a predicate, each under the lock. Callers that need
 * a found Module to stay stable across several steps hold LockModules themselves.
 */
#include "module_table.h"

#include <win/device_paths.h>
#include <win/handle_table.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <map>

namespace qor::modules {
namespace {

// Occupies the module's value in the kernel handle table so no other handle ever gets it.
class ModuleToken : public qor::kernel::KernelObject {};

struct State {
  std::recursive_mutex mutex;
  std::map<HMODULE, std::shared_ptr<Module>> modules;
  std::shared_ptr<Module> program;
};

State& GetState() {
  static State* state = new State;  // modules outlive static destruction order
  return *state;
}

// An entry is matched only while its host path still names the same file, so an id alone is not
// enough after the file is removed or replaced.
bool StillNamesFile(const Module& m) {
  struct stat st;
  return ::stat(m.host.c_str(), &st) == 0 && qor::files::IdOf(st) == m.id;
}

}  // namespace

std::unique_lock<std::recursive_mutex> LockModules() {
  return std::unique_lock<std::recursive_mutex>(GetState().mutex);
}

std::shared_ptr<Module> ProgramModule() {
  auto lock = LockModules();
  State& s = GetState();
  if (!s.program) {
    auto m = std::make_shared<Module>();
    m->isProgram = true;
    // dlopen with a null name gives the handle of the main program.
    m->library = ::dlopen(nullptr, RTLD_NOW);
    struct link_map* map = nullptr;
    if (m->library && ::dlinfo(m->library, RTLD_DI_LINKMAP, &map) == 0) m->linkMap = map;
    std::error_code ec;
    // If the link cannot be read, host stays empty and so does the id.
    m->host = std::filesystem::read_symlink("/proc/self/exe", ec);
    struct stat st;
    if (::stat(m->host.c_str(), &st) == 0) m->id = qor::files::IdOf(st);
    // The program gets a handle from the same kernel table as the libraries.
    m->handle = static_cast<HMODULE>(qor::kernel::InsertHandle(std::make_shared<ModuleToken>()));
    m->loadCount = 1;
    s.modules[m->handle] = m;
    s.program = m;
  }
  return s.program;
}

std::shared_ptr<Module> FindByHandle(HMODULE handle) {
  if (!handle) return ProgramModule();
  auto lock = LockModules();
  auto it = GetState().modules.find(handle);
  return it == GetState().modules.end() ? nullptr : it->second;
}

std::shared_ptr<Module> FindByFileId(const qor::files::FileId& id) {
  auto lock = LockModules();
  for (auto& [h, m] : GetState().modules)
    if (!m->isProgram && m->id == id && StillNamesFile(*m)) return m;
  return nullptr;
}

std::shared_ptr<Module> FindByLinkMap(const void* linkMap) {
  auto lock = LockModules();
  for (auto& [h, m] : GetState().modules)
    if (m->linkMap == linkMap) return m;
  return nullptr;
}

std::shared_ptr<Module> FindIf(const std::function<bool(const Module&)>& match) {
  // Makes sure the program is in the map before the scan.
  ProgramModule();
  auto lock = LockModules();
  for (auto& [h, m] : GetState().modules)
    if (match(*m)) return m;
  return nullptr;
}

void Add(std::shared_ptr<Module> module) {
  auto lock = LockModules();
  // The handle is written into the caller's shared Module, so the caller can read it after Add
  // returns.
  module->handle = static_cast<HMODULE>(qor::kernel::InsertHandle(std::make_shared<ModuleToken>()));
  GetState().modules[module->handle] = std::move(module);
}

void Remove(HMODULE handle) {
  auto lock = LockModules();
  GetState().modules.erase(handle);
  qor::kernel::RemoveHandle(handle);
}

const void* LinkMapOf(const void* address) {
  Dl_info info;
  struct link_map* map = nullptr;
  // Returns null for an address that lies in no loaded object.
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
  return map;
}

std::u16string DevicePathOf(const Module& module) {
  std::u16string path = qor::device::DevicePath(module.host);
  if (!path.empty()) return path;
  // For example, a host file /opt/x/libfoo.so with no device path gives "\Windows\libfoo.so".
  return u"\\Windows\\" + qor::device::FromUtf8(module.host.filename().string());
}

}  // namespace qor::modules
