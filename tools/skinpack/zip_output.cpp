#include "skin_packer.h"

#include "zip/pkware_keys.h"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace skinpack {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate could not start");
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(z.total_out);
  return out;
}

}  // namespace

std::vector<uint8_t> BuildArchive(const std::vector<PackedEntry>& entries,
                                  const std::string& passphrase) {
  std::random_device random;
  std::vector<uint8_t> zip, directory;
  for (const PackedEntry& e : entries) {
    if (e.name.size() > 0xFFFF || e.data.size() > 0x7FFFFFFF)
      throw std::runtime_error("entry too large: " + e.name);
    const uint32_t crc = static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
    const bool deflated = !e.data.empty();
    std::vector<uint8_t> payload = deflated ? RawDeflate(e.data) : e.data;
    uint16_t flags = 0;
    if (!passphrase.empty()) {
      flags |= 1;
      qor::zip::CPkwareKeys keys;
      keys.Init(passphrase.c_str());
      std::vector<uint8_t> sealed;
      for (int i = 0; i < 11; ++i) sealed.push_back(keys.Encrypt(static_cast<uint8_t>(random())));
      sealed.push_back(keys.Encrypt(static_cast<uint8_t>(crc >> 24)));  // the passphrase check
      for (uint8_t b : payload) sealed.push_back(keys.Encrypt(b));
      payload = std::move(sealed);
    }
    const uint16_t method = deflated ? 8 : 0;
    const uint32_t localOffset = static_cast<uint32_t>(zip.size());
    const uint16_t time = 0, date = (46 << 9) | (1 << 5) | 1;  // 2026-01-01: fixed, so packs repeat

    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    Put16(zip, flags);
    Put16(zip, method);
    Put16(zip, time);
    Put16(zip, date);
    Put32(zip, crc);
    Put32(zip, static_cast<uint32_t>(payload.size()));
    Put32(zip, static_cast<uint32_t>(e.data.size()));
    Put16(zip, static_cast<uint32_t>(e.name.size()));
    Put16(zip, 0);
    zip.insert(zip.end(), e.name.begin(), e.name.end());
    zip.insert(zip.end(), payload.begin(), payload.end());

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, flags);
    Put16(directory, method);
    Put16(directory, time);
    Put16(directory, date);
    Put32(directory, crc);
    Put32(directory, static_cast<uint32_t>(payload.size()));
    Put32(directory, static_cast<uint32_t>(e.data.size()));
    Put16(directory, static_cast<uint32_t>(e.name.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, 0);
    Put32(directory, localOffset);
    directory.insert(directory.end(), e.name.begin(), e.name.end());
    if (zip.size() > 0x7FFFFFFF) throw std::runtime_error("archive too large");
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
  Put16(zip, 0);
  return zip;
}

}  // namespace skinpack
