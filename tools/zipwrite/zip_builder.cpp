/*
 * Builds a zip archive in memory from a list of entries. DeflateEach first compresses every entry
 * marked for deflate, on several threads at once. BuildZip then walks the entries in order. For
 * each one it writes the local header, the payload (passed through Encrypt when the entry has a
 * password) and an optional data descriptor, and it adds a central directory record to a separate
 * buffer. Once all entries are written, the directory and the end record are appended. Sizes are
 * capped by kLargest so every offset and size fits its 32-bit field.
 */
#include "zip_builder.h"

#include "little_endian.h"
#include "zip/pkware_keys.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

namespace zipwrite {
namespace {

// Entries whose data exceeds this are skipped by DeflateEach and rejected by BuildZip, and the
// archive may not grow past it.
constexpr uint32_t kLargest = 0x7FFFFFFF;

void PutText(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

// The 12-byte header, then the payload, each byte through the keys. The header's last byte lets
// a reader check the passphrase: the CRC's high byte, or the time's when the CRC comes after the data.
std::vector<uint8_t> Encrypt(const ZipEntry& e, uint32_t crc, const std::vector<uint8_t>& payload,
                             const HeaderByteSource& headerByte) {
  qor::zip::CPkwareKeys keys;
  keys.Init(e.password.c_str());
  std::vector<uint8_t> sealed;
  sealed.reserve(payload.size() + 12);
  // The keys change with every plain byte they encrypt, so the order is fixed: header bytes 0..10
  // from headerByte, then the check byte, then the payload.
  for (int i = 0; i < 11; ++i) sealed.push_back(keys.Encrypt(headerByte(i)));
  // Example: a time of 0x5A3C gives a check byte of 0x5A, and a CRC of 0x12345678 gives 0x12.
  const uint8_t check = e.dataDescriptor ? static_cast<uint8_t>(e.time >> 8) : static_cast<uint8_t>(crc >> 24);
  sealed.push_back(keys.Encrypt(check));
  for (uint8_t b : payload) sealed.push_back(keys.Encrypt(b));
  return sealed;
}

// The deflated data of every entry that is to be deflated, worked out side by side (a layer
// archive of the local image server is six frames of megabytes each, at best compression); empty
// for the others. A failure is kept with its entry, for the entry's turn in the archive.
std::vector<std::vector<uint8_t>> DeflateEach(const std::vector<ZipEntry>& entries, std::vector<std::exception_ptr>& failures) {
  std::vector<std::vector<uint8_t>> deflated(entries.size());
  failures.assign(entries.size(), nullptr);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // Each thread claims the next index atomically, so every entry is handled exactly once.
    for (size_t i; (i = next++) < entries.size();) {
      // Oversized entries are left undeflated here because BuildZip throws for them before their
      // deflated data is read.
      if (!entries[i].deflate || entries[i].data.size() > kLargest) continue;
      try {
        deflated[i] = RawDeflate(entries[i].data);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  const size_t wanted = static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](const ZipEntry& e) { return e.deflate; }));
  // The calling thread also works, so one fewer helper is started when there is any work. Example:
  // six deflated entries on four cores gives min(6,4)-1 = 3 helpers plus the caller. No deflated
  // entries gives none, and a hardware_concurrency of 0 counts as 1.
  const size_t helpers = std::min<size_t>(wanted, std::max(1u, std::thread::hardware_concurrency())) - (wanted > 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return deflated;
}

}  // namespace

std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data) {
  z_stream z{};
  // Negative window bits select raw deflate with no zlib header or trailer, and 8 is the memory
  // level.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate could not start");
  // The buffer is sized from deflateBound so a single Z_FINISH call can finish the stream;
  // anything short of Z_STREAM_END throws.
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

std::vector<uint8_t> BuildZip(const std::vector<ZipEntry>& entries, const std::string& archiveComment,
                              const HeaderByteSource& headerByte) {
  // The end record stores the entry count and the comment length in 16-bit fields.
  if (entries.size() > 0xFFFF || archiveComment.size() > 0xFFFF) throw std::runtime_error("archive too large");
  std::vector<uint8_t> zip;
  std::vector<uint8_t> directory;
  std::vector<std::exception_ptr> failures;
  std::vector<std::vector<uint8_t>> deflated = DeflateEach(entries, failures);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    if (e.name.size() > 0xFFFF || e.extra.size() > 0xFFFF || e.comment.size() > 0xFFFF || e.data.size() > kLargest)
      throw std::runtime_error("entry too large: " + e.name);
    // The deflate failure is rethrown only after the size check, so an oversized entry still
    // reports its size.
    if (failures[i]) std::rethrow_exception(failures[i]);
    // The CRC covers the uncompressed data.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, e.data.data(), static_cast<uInt>(e.data.size())));
    // A deflated entry moves its compressed bytes out of the vector, while a stored entry copies
    // its data.
    std::vector<uint8_t> payload = e.deflate ? std::move(deflated[i]) : e.data;
    uint16_t flags = 0;
    // Bit 3 puts the CRC and sizes after the data, so the local header holds zeros for them.
    if (e.dataDescriptor) flags |= 8;
    if (!e.password.empty()) {
      flags |= 1;
      // Encryption adds 12 bytes, and the compressed sizes written below include them.
      payload = Encrypt(e, crc, payload, headerByte);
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

    // The directory record always carries the real CRC and sizes. Its disk number and attributes
    // are zero, and it points back at the local header through localOffset.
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
    // Checked after every entry so the next entry's localOffset still fits in 32 bits.
    if (zip.size() > kLargest) throw std::runtime_error("archive too large");
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  // The end record uses disk numbers 0 and gives the entry count twice: once for this disk and
  // once in total.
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

}  // namespace zipwrite
