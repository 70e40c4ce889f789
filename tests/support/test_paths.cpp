/*
 * Looks each folder up in an environment variable and falls back to a folder built into the
 * program when that variable is unset or empty.
 */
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

std::filesystem::path PictureFolder() {
  const char* env = std::getenv("QOR_TEST_PICTURES");
  const std::filesystem::path folder = (env && *env) ? std::filesystem::path(env) : std::filesystem::path(QOR_TEST_PICTURES_DIR);
  std::error_code error;
  // A failure to create the folder is caught in the error code and ignored, so the path is
  // returned even when the folder could not be made.
  std::filesystem::create_directories(folder, error);
  return folder;
}

}  // namespace qor::test
