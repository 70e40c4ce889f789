// Small helpers for the file tests: make and read host files of the test device directly.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qor::test {

inline void WriteHostFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qor::test
