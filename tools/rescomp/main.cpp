// rescomp <script> <output.cpp> [--depfile <file>]
// Compiles a module's resource script (format: script_parser.h) into a C++ source. With
// --depfile it also writes the files the output depends on, for the build tool.
#include "script_parser.h"
#include "source_writer.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Hashes the absolute output path with 64-bit FNV-1a and writes the hash in hex after a fixed
// prefix. Different outputs get different prefixes unless the hashes collide, and the result holds
// only letters, digits and underscores.
std::string SymbolPrefix(const std::filesystem::path& output) {
  // Unique per output file, and a valid symbol name.
  std::string text = std::filesystem::absolute(output).string();
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  std::ostringstream s;
  s << "qor_resource_" << std::hex << hash;
  return s.str();
}

std::string EscapeForDepfile(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

int Usage() {
  std::cerr << "usage: rescomp <script> <output.cpp> [--depfile <file>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  std::filesystem::path script = std::filesystem::absolute(argv[1]);
  std::filesystem::path output = argv[2];
  std::filesystem::path depfile;
  if (argc == 5) {
    if (std::string(argv[3]) != "--depfile") return Usage();
    depfile = argv[4];
  }
  try {
    rescomp::Script compiled = rescomp::ParseScript(script);
    std::ostringstream source;
    rescomp::WriteSource(compiled, SymbolPrefix(output), script, source);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << source.str();
    if (!out.flush()) throw std::runtime_error("cannot write " + output.string());
    if (!depfile.empty()) {
      std::ofstream dep(depfile, std::ios::trunc);
      dep << EscapeForDepfile(std::filesystem::absolute(output).string()) << ":";
      // Puts each dependency on its own continuation line after the output's target.
      for (const auto& d : compiled.dependencies) dep << " \\\n  " << EscapeForDepfile(std::filesystem::absolute(d).string());
      dep << "\n";
      if (!dep.flush()) throw std::runtime_error("cannot write " + depfile.string());
    }
  } catch (const std::exception& e) {
    std::cerr << "rescomp: " << e.what() << "\n";
    std::error_code ec;
    // Any failure, including a failed depfile write after the output was written, removes the
    // output, so no partial or unpaired source is left behind.
    std::filesystem::remove(output, ec);
    return 1;
  }
  return 0;
}
