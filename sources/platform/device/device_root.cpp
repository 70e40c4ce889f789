#include <win/device.h>

#include <atomic>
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

std::filesystem::path ResolveFromEnvironment() {
  const char* env = std::getenv("QOR_DEVICE_ROOT");
  std::filesystem::path p = (env && *env) ? std::filesystem::path(env) : std::filesystem::path("device");
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  return ec ? p : abs.lexically_normal();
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
  auto run = Root() / "run";
  std::error_code ec;
  std::filesystem::create_directories(run, ec);
  return run;
}

void SetRoot(const std::filesystem::path& root) {
  std::vector<std::function<void()>> hooks;
  {
    auto& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::error_code ec;
    auto abs = std::filesystem::absolute(root, ec);
    s.root = ec ? root : abs.lexically_normal();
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
