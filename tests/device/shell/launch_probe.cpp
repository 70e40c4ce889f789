// Stands in for the weather and options programs in tests: appends one line with its name and
// command line to "<device root>/launches.txt" and ends.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  const char* root = std::getenv("QOR_DEVICE_ROOT");
  if (!root) return 1;
  std::string line = std::filesystem::path(argv[0]).filename().string();
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  if (FILE* out = std::fopen((std::filesystem::path(root) / "launches.txt").c_str(), "a")) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fclose(out);
  }
  return 0;
}
