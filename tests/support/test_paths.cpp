#include "test_paths.h"

#include <cstdlib>

namespace qor::test {

std::filesystem::path BuildOutput() {
  const char* env = std::getenv("QOR_BUILD_OUT");
  return (env && *env) ? std::filesystem::path(env) : std::filesystem::path(QOR_BUILD_OUT_DIR);
}

std::filesystem::path BuildOutput(const std::string& name) { return BuildOutput() / name; }

std::filesystem::path SourceRoot() {
  const char* env = std::getenv("QOR_SOURCE_DIR");
  return (env && *env) ? std::filesystem::path(env) : std::filesystem::path(QOR_SOURCE_ROOT);
}

}  // namespace qor::test
