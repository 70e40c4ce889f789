// What a resource script declares, ready to be written out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace rescomp {

// A resource type or name: a number, or a text (compared without regard to case at run time).
struct ResourceId {
  bool isNumber = true;
  uint32_t number = 0;
  std::u16string text;

  static ResourceId Number(uint32_t n) { return ResourceId{true, n, {}}; }
  static ResourceId Text(std::u16string t) { return ResourceId{false, 0, std::move(t)}; }
  bool operator==(const ResourceId& o) const;
  std::string Describe() const;
};

// Bytes taken straight from a file (embedded by the assembler, never copied through here).
struct FileSlice {
  std::filesystem::path path;
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct Resource {
  ResourceId type;
  ResourceId name;
  std::variant<std::vector<unsigned char>, FileSlice> data;
  int line = 0;  // where the script declared it
};

struct Script {
  std::vector<Resource> resources;
  std::vector<std::filesystem::path> dependencies;  // the script, included headers, data files
};

// A fault in the script, reported as "file:line: message".
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const std::filesystem::path& file, int line, const std::string& message)
      : std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + message) {}
};

// Numbered resource types of the device.
enum : uint32_t {
  kTypeCursor = 1,
  kTypeBitmap = 2,
  kTypeIcon = 3,
  kTypeMenu = 4,
  kTypeDialog = 5,
  kTypeString = 6,
  kTypeAccelerator = 9,
  kTypeRcData = 10,
  kTypeGroupIcon = 14,
  kTypeVersion = 16,
  kTypeHtml = 23,
  kTypeDlgInit = 240,
};

}  // namespace rescomp
