#include <win/device.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace qor::device {
namespace {

struct RootState {
  std::mutex lock;
  std::filesystem::path root;
  bool resolved = false;
  std::vector<std::function<void()>> hooks;
};

RootState& State() {
  static RootState* state = new RootState;  // outlives static destructors of other modules
  return *state;
}

std::atomic<unsigned> g_generation{1};

// Absolute, without "." or ".." and without a trailing separator, so that every path made
// from it and every comparison with it agree on one spelling.
std::filesystem::path Normalised(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(root, ec);
  std::filesystem::path p = (ec ? root : abs).lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

std::filesystem::path ResolveFromEnvironment() {
  const char* env = std::getenv("QOR_DEVICE_ROOT");
  return Normalised((env && *env) ? std::filesystem::path(env) : std::filesystem::path("device"));
}

}  // namespace

std::filesystem::path Root() {
  auto& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.resolved) {
    s.root = ResolveFromEnvironment();
    s.resolved = true;
  }
  return s.root;
}

std::filesystem::path RunFolder() {
  static std::atomic<unsigned> checked{0};
  auto run = Root() / "run";
  // What lives only while the device runs is the device user's alone: nobody else may enter.
  // Made inside the device's folder only, never the folder itself: a device that was removed
  // (a test's device at its end) stays removed when a program or thread that outlived it still
  // retires a window or opens a run file; that just fails, as with any missing folder.
  if (mkdir(run.c_str(), 0700) == 0 || errno == ENOENT) return run;
  const unsigned generation = g_generation.load();
  if (checked.load() != generation) {
    struct stat st {};
    if (lstat(run.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
      chmod(run.c_str(), 0700);
    checked.store(generation);
  }
  return run;
}

void SetRoot(const std::filesystem::path& root) {
  std::vector<std::function<void()>> hooks;
  {
    auto& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.root = Normalised(root);
    s.resolved = true;
    setenv("QOR_DEVICE_ROOT", s.root.c_str(), 1);
    hooks = s.hooks;
    g_generation.fetch_add(1);
  }
  for (auto& hook : hooks) hook();
}

void OnRootChanged(std::function<void()> hook) {
  auto& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.hooks.push_back(std::move(hook));
}

unsigned RootGeneration() { return g_generation.load(); }

}  // namespace qor::device
