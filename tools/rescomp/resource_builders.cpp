/*
 * Turns resource script entries into Resource records. Strings are packed into tables of sixteen,
 * bitmaps are taken from their files minus the file header, and icon files are split into one
 * resource per image plus a group directory. File contents are referenced as FileSlice ranges, and
 * only the headers are read here, through ReadPrefix. Bad input throws a ScriptError naming the
 * script and line.
 */
#include "resource_builders.h"

#include <fstream>
#include <iterator>

namespace rescomp {
namespace {

// Writes the low 16 bits little-endian and drops any higher bits.
void PutWord(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
// Reads little-endian. The caller must already know the bytes exist.
uint32_t Word(const std::vector<unsigned char>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Dword(const std::vector<unsigned char>& b, size_t at) { return Word(b, at) | (Word(b, at + 2) << 16); }

std::vector<unsigned char> ReadPrefix(const std::filesystem::path& file, size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  // Shrinks to what was actually read, so a short or unreadable file yields fewer bytes, which the
  // callers check.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace

FileSlice WholeFile(const std::filesystem::path& file, const std::filesystem::path& script, int line) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw ScriptError(script, line, "cannot read file " + file.string());
  uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) throw ScriptError(script, line, "cannot read file " + file.string());
  if (size > 0xFFFFFFFFu) throw ScriptError(script, line, "file too large for a resource: " + file.string());
  return FileSlice{file, 0, size};
}

std::vector<Resource> BuildStringTable(const std::map<uint32_t, std::u16string>& strings) {
  std::map<uint32_t, std::vector<const std::u16string*>> blocks;
  for (const auto& [id, text] : strings) {
    // String id / 16 + 1 picks the block and id % 16 the slot: id 37 goes to block 3, slot 5.
    // Empty slots stay null and are written with length 0.
    auto& block = blocks[(id >> 4) + 1];
    block.resize(16, nullptr);
    block[id & 15] = &text;
  }
  std::vector<Resource> out;
  for (const auto& [blockId, block] : blocks) {
    std::vector<unsigned char> bytes;
    for (const std::u16string* text : block) {
      size_t length = text ? text->size() : 0;
      // Each string is a count of UTF-16 units followed by the units, with no terminator.
      PutWord(bytes, static_cast<uint32_t>(length));
      for (size_t i = 0; i < length; ++i) PutWord(bytes, (*text)[i]);
    }
    Resource r;
    r.type = ResourceId::Number(kTypeString);
    r.name = ResourceId::Number(blockId);
    r.data = std::move(bytes);
    out.push_back(std::move(r));
  }
  return out;
}

Resource BuildBitmap(const ResourceId& name, const std::filesystem::path& file, const std::filesystem::path& script,
                     int line) {
  FileSlice slice = WholeFile(file, script, line);
  auto header = ReadPrefix(file, 18);
  // Needs the 14-byte file header plus at least 4 more bytes, and the "BM" signature.
  if (header.size() < 18 || header[0] != 'B' || header[1] != 'M')
    throw ScriptError(script, line, "not a bitmap file: " + file.string());
  // The resource keeps everything after the 14-byte file header.
  slice.offset = 14;
  slice.size -= 14;
  Resource r;
  r.type = ResourceId::Number(kTypeBitmap);
  r.name = name;
  r.data = slice;
  r.line = line;
  return r;
}

std::vector<Resource> BuildIcon(const ResourceId& name, const std::filesystem::path& file,
                                const std::filesystem::path& script, int line, uint32_t& nextImageId) {
  FileSlice whole = WholeFile(file, script, line);
  auto bad = [&] { return ScriptError(script, line, "not an icon file: " + file.string()); };
  auto head = ReadPrefix(file, 6);
  // An icon file starts with a reserved 0, a type of 1 and an image count.
  if (head.size() < 6 || Word(head, 0) != 0 || Word(head, 2) != 1) throw bad();
  uint32_t count = Word(head, 4);
  if (count == 0) throw bad();
  // The directory holds 16 bytes per image, right after the 6-byte header.
  auto dir = ReadPrefix(file, 6 + 16 * count);
  if (dir.size() < 6 + 16 * count) throw bad();

  std::vector<Resource> out;
  std::vector<unsigned char> group;
  PutWord(group, 0);
  PutWord(group, 1);
  PutWord(group, count);
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = 6 + 16 * i;
    uint32_t bytesInRes = Dword(dir, e + 8);
    uint32_t offset = Dword(dir, e + 12);
    // Each image must be non-empty and lie inside the file. The 64-bit sum keeps offset plus size
    // from wrapping.
    if (bytesInRes == 0 || static_cast<uint64_t>(offset) + bytesInRes > whole.size) throw bad();
    // Image ids must fit in 16 bits. nextImageId is shared by reference across calls, so images of
    // different icons get distinct ids.
    if (nextImageId > 0xFFFF) throw ScriptError(script, line, "too many icon images");
    uint32_t imageId = nextImageId++;
    Resource image;
    image.type = ResourceId::Number(kTypeIcon);
    image.name = ResourceId::Number(imageId);
    image.data = FileSlice{file, offset, bytesInRes};
    image.line = line;
    out.push_back(std::move(image));
    // Width, height, colour count, reserved, planes, bit count and size as in the file.
    group.insert(group.end(), dir.begin() + static_cast<long>(e), dir.begin() + static_cast<long>(e + 12));
    // Replaces the file's 4-byte offset with the 2-byte image id, making 14-byte group entries.
    PutWord(group, imageId);
  }
  Resource r;
  r.type = ResourceId::Number(kTypeGroupIcon);
  r.name = name;
  r.data = std::move(group);
  r.line = line;
  // The group resource comes last, after all of its images.
  out.push_back(std::move(r));
  return out;
}

}  // namespace rescomp
