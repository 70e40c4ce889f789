#include "zip_writer.h"

#include "zip/pkware_keys.h"

#include <zlib.h>

#include <stdexcept>

namespace qor::test {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutText(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> SampleData(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Words from a small alphabet: compresses, but not to nothing.
    data[i] = static_cast<uint8_t>("abcdefgh ijklmnop\n"[(x >> 16) % 18]);
  }
  return data;
}

std::vector<uint8_t> BuildZip(const std::vector<ZipEntrySpec>& entries, const std::string& archiveComment) {
  std::vector<uint8_t> zip;
  std::vector<uint8_t> directory;
  for (const auto& e : entries) {
    const uint32_t crc = static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
    std::vector<uint8_t> payload = e.deflate ? RawDeflate(e.data) : e.data;
    uint16_t flags = 0;
    if (e.dataDescriptor) flags |= 8;
    if (!e.password.empty()) {
      flags |= 1;
      qor::zip::CPkwareKeys keys;
      keys.Init(e.password.c_str());
      std::vector<uint8_t> sealed;
      for (int i = 0; i < 11; ++i) sealed.push_back(keys.Encrypt(static_cast<uint8_t>(0x5A + i * 17)));
      sealed.push_back(keys.Encrypt(e.dataDescriptor ? static_cast<uint8_t>(e.time >> 8) : static_cast<uint8_t>(crc >> 24)));
      for (uint8_t b : payload) sealed.push_back(keys.Encrypt(b));
      payload = std::move(sealed);
    }
    const uint16_t method = e.deflate ? 8 : 0;
    const uint32_t localOffset = static_cast<uint32_t>(zip.size());

    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    Put16(zip, flags);
    Put16(zip, method);
    Put16(zip, e.time);
    Put16(zip, e.date);
    Put32(zip, e.dataDescriptor ? 0 : crc);
    Put32(zip, e.dataDescriptor ? 0 : static_cast<uint32_t>(payload.size()));
    Put32(zip, e.dataDescriptor ? 0 : static_cast<uint32_t>(e.data.size()));
    Put16(zip, static_cast<uint32_t>(e.name.size()));
    Put16(zip, static_cast<uint32_t>(e.extra.size()));
    PutText(zip, e.name);
    PutText(zip, e.extra);
    zip.insert(zip.end(), payload.begin(), payload.end());
    if (e.dataDescriptor) {
      Put32(zip, 0x08074b50);
      Put32(zip, crc);
      Put32(zip, static_cast<uint32_t>(payload.size()));
      Put32(zip, static_cast<uint32_t>(e.data.size()));
    }

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, flags);
    Put16(directory, method);
    Put16(directory, e.time);
    Put16(directory, e.date);
    Put32(directory, crc);
    Put32(directory, static_cast<uint32_t>(payload.size()));
    Put32(directory, static_cast<uint32_t>(e.data.size()));
    Put16(directory, static_cast<uint32_t>(e.name.size()));
    Put16(directory, static_cast<uint32_t>(e.extra.size()));
    Put16(directory, static_cast<uint32_t>(e.comment.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, localOffset);
    PutText(directory, e.name);
    PutText(directory, e.extra);
    PutText(directory, e.comment);
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  Put32(zip, 0x06054b50);
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put32(zip, static_cast<uint32_t>(directory.size()));
  Put32(zip, directoryOffset);
  Put16(zip, static_cast<uint32_t>(archiveComment.size()));
  PutText(zip, archiveComment);
  return zip;
}

}  // namespace qor::test
