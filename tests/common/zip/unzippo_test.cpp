#include "zip/unzippo.h"

#include "temp_device.h"
#include "zip_writer.h"

#include <win/device_paths.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>

using qor::test::BuildZip;
using qor::test::Bytes;
using qor::test::SampleData;
using qor::test::ZipEntryPlan;
using namespace qor::zip;

namespace {

std::vector<uint8_t> Extract(CUnzippo& zip, const char* name) {
  DWORD size = 0;
  BYTE* data = zip.ExtractFileAlloc(name, &size);
  if (!data) return {};
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

class UnzippoTest : public qor::test::DeviceTest {
 protected:
  // Writes the archive into the device and returns its device path.
  std::u16string Store(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(device_.Root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return u"\\" + std::u16string(name.begin(), name.end());
  }
};

// Every kind of entry the suite meets, read back byte for byte from a file and from memory.
TEST_F(UnzippoTest, ReadsStoredDeflatedAndEncryptedEntriesByteForByte) {
  std::vector<ZipEntryPlan> plans;
  int n = 0;
  for (bool deflate : {false, true})
    for (bool encrypted : {false, true})
      for (bool descriptor : {false, true}) {
        ZipEntryPlan e;
        e.name = "entry" + std::to_string(n) + (deflate ? ".deflated" : ".stored");
        e.data = SampleData(5000 + 1000 * static_cast<size_t>(n), static_cast<uint32_t>(n));
        e.deflate = deflate;
        e.password = encrypted ? "k4tr92wx" : "";
        e.dataDescriptor = descriptor;
        plans.push_back(e);
        ++n;
      }
  // Larger than the 16 KiB input buffer, so reads span several refills.
  plans.push_back({"big.bin", SampleData(100000, 99), true, "k4tr92wx"});
  plans.push_back({"big-stored.bin", SampleData(40000, 98), false, "k4tr92wx"});
  const auto archive = BuildZip(plans);

  CUnzippo fromFile;
  ASSERT_TRUE(fromFile.Open(Store("mixed.zip", archive).c_str(), "k4tr92wx"));
  CUnzippo fromImage;
  ASSERT_TRUE(fromImage.Open(archive.data(), static_cast<DWORD>(archive.size()), "k4tr92wx"));
  for (CUnzippo* zip : {&fromFile, &fromImage}) {
    ASSERT_TRUE(zip->IsOpen());
    for (const auto& e : plans) {
      DWORD size = 0;
      ASSERT_TRUE(zip->GetFileSize(e.name.c_str(), &size));
      EXPECT_EQ(size, e.data.size());
      EXPECT_EQ(Extract(*zip, e.name.c_str()), e.data) << e.name << " error " << zip->GetLastZipError();
    }
  }
}

TEST_F(UnzippoTest, AWrongPasswordIsCaughtByTheCheckByte) {
  const auto data = SampleData(300, 1);
  for (bool deflate : {false, true})
    for (bool descriptor : {false, true}) {
      ZipEntryPlan e{"secret.txt", data, deflate, "right"};
      e.dataDescriptor = descriptor;
      const auto archive = BuildZip({e});
      CUnzippo zip;
      ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), "wrong"));
      std::vector<uint8_t> out(300);
      EXPECT_FALSE(zip.ExtractFile("secret.txt", out.data(), 300));
      EXPECT_EQ(zip.GetLastZipError(), kZipBadPassword);
      CUnzippo none;
      ASSERT_TRUE(none.Open(archive.data(), static_cast<DWORD>(archive.size()), nullptr));
      EXPECT_FALSE(none.ExtractFile("secret.txt", out.data(), 300));
      CUnzippo right;
      ASSERT_TRUE(right.Open(archive.data(), static_cast<DWORD>(archive.size()), "right"));
      EXPECT_EQ(Extract(right, "secret.txt"), data);
    }
}

TEST_F(UnzippoTest, IndexHoldsTwiceTheEntriesAndNeverGrows) {
  for (int count : {1, 16, 17, 33, 300}) {
    std::vector<ZipEntryPlan> plans;
    for (int i = 0; i < count; ++i) plans.push_back({"f" + std::to_string(i), Bytes(std::to_string(i))});
    const auto archive = BuildZip(plans);
    CUnzippo zip;
    ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), nullptr));
    EXPECT_EQ(zip.GetIndex().GetCount(), static_cast<DWORD>(count));
    DWORD slots = 32;
    while (slots < 2u * static_cast<DWORD>(count)) slots *= 2;
    EXPECT_EQ(zip.GetIndex().GetTableSize(), slots) << count << " entries";
    EXPECT_EQ(Extract(zip, ("f" + std::to_string(count - 1)).c_str()), Bytes(std::to_string(count - 1)));
  }
}

TEST_F(UnzippoTest, NamesCompareWithoutCaseAndIterateLowerCased) {
  const auto archive = BuildZip({{"Skin/Main.XML", Bytes("<skin/>")}, {"Images/Logo.BMP", Bytes("BM")}});
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), nullptr));
  EXPECT_EQ(Extract(zip, "skin/main.xml"), Bytes("<skin/>"));
  EXPECT_EQ(Extract(zip, "SKIN/MAIN.XML"), Bytes("<skin/>"));
  EXPECT_EQ(zip.FindEntry("Skin/Main.XML"), zip.FindEntry("skin/main.xml"));
  EXPECT_EQ(zip.FindEntry("skin/main.xm"), nullptr);
  EXPECT_EQ(zip.FindEntry(std::string(300, 'a').c_str()), nullptr);
  // A null or empty name is the directory's first entry.
  EXPECT_EQ(Extract(zip, nullptr), Bytes("<skin/>"));
  EXPECT_EQ(Extract(zip, ""), Bytes("<skin/>"));

  std::set<std::string> names;
  DWORD cursor = 1;
  while (const char* name = zip.GetNextEntry(&cursor)) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"skin/main.xml", "images/logo.bmp"}));
  zip.Close();
  cursor = 1;
  EXPECT_EQ(zip.GetNextEntry(&cursor), nullptr);
  EXPECT_EQ(cursor, 0u);
}

TEST_F(UnzippoTest, ASmallBufferGetsTheHeadOfTheEntry) {
  const auto data = SampleData(100, 7);
  for (bool deflate : {false, true})
    for (const char* password : {"", "pw"}) {
      const auto archive = BuildZip({{"e", data, deflate, password}});
      CUnzippo zip;
      ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), password));
      std::vector<uint8_t> head(10);
      ASSERT_TRUE(zip.ExtractFile("e", head.data(), 10));
      EXPECT_EQ(head, std::vector<uint8_t>(data.begin(), data.begin() + 10));
      // A larger buffer than the entry reads exactly the entry.
      std::vector<uint8_t> all(150, 0xEE);
      ASSERT_TRUE(zip.ExtractFile("e", all.data(), 150));
      EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 100), data);
      EXPECT_EQ(all[100], 0xEE);
    }
}

TEST_F(UnzippoTest, EmptyEntriesAndNullBuffersSucceedAtOnce) {
  const auto archive = BuildZip({{"empty", {}}, {"full", Bytes("x")}});
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), nullptr));
  EXPECT_TRUE(zip.ExtractFile("full", nullptr, 10));
  EXPECT_TRUE(zip.ExtractFile("empty", nullptr, 0));
  DWORD size = 99;
  BYTE* data = zip.ExtractFileAlloc("empty", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  std::free(data);
  EXPECT_FALSE(zip.ExtractFile("missing", data, 1));
  EXPECT_EQ(zip.ExtractFileAlloc("missing", &size), nullptr);
}

TEST_F(UnzippoTest, DirectoryRecordsWithExtraFieldsAndCommentsAreIndexedCompletely) {
  std::vector<ZipEntryPlan> plans;
  for (int i = 0; i < 5; ++i) {
    ZipEntryPlan e{"item" + std::to_string(i), SampleData(50, static_cast<uint32_t>(i)), i % 2 == 0};
    e.extra = std::string(static_cast<size_t>(4 + i * 3), static_cast<char>('x' + i));
    e.comment = std::string(static_cast<size_t>(i * 7), 'c');
    plans.push_back(e);
  }
  const auto archive = BuildZip(plans, "an archive comment");
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), nullptr));
  EXPECT_EQ(zip.GetIndex().GetCount(), 5u);
  for (const auto& e : plans) EXPECT_EQ(Extract(zip, e.name.c_str()), e.data) << e.name;
}

// Archives made by the system's own zip tool, so the reader isn't only checked against our
// own writer: 17 files, nested folders, mixed case, deflated and stored.
TEST_F(UnzippoTest, ReadsArchivesMadeByTheZipTool) {
  const auto folder = device_.Root() / "src";
  std::filesystem::create_directories(folder / "Sub");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int i = 0; i < 17; ++i) {
    const std::string name = (i % 3 ? "Sub/File" : "Top") + std::to_string(i) + ".TXT";
    files.emplace_back(name, SampleData(static_cast<size_t>(i) * 700 + 1, static_cast<uint32_t>(i)));
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(files.back().second.data()),
               static_cast<std::streamsize>(files.back().second.size()));
  }
  for (const char* options : {"-q -r", "-q -r -0", "-q -r -P tool-pass"}) {
    const auto archive = device_.Root() / "tool.zip";
    std::filesystem::remove(archive);
    const std::string command =
        "cd '" + folder.string() + "' && zip " + options + " '" + archive.string() + "' . >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CUnzippo zip;
    ASSERT_TRUE(zip.Open(u"\\tool.zip", "tool-pass")) << options << " error " << zip.GetLastZipError();
    EXPECT_EQ(zip.GetIndex().GetTableSize(), 64u);  // 17 files and one folder entry
    for (const auto& [name, data] : files) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(Extract(zip, lower.c_str()), data) << options << " " << name;
    }
  }
}

TEST_F(UnzippoTest, DamagedArchivesFailWithTheirErrorCodes) {
  const auto good = BuildZip({{"a.txt", SampleData(2000, 3), true}, {"b.txt", SampleData(2000, 4)}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int error;
  };
  std::vector<Case> cases;
  cases.push_back({"plain text named .zip", Bytes("This is not an archive, just some text.\n"), kZipBadFormat});
  cases.push_back({"truncated before the end record", std::vector<uint8_t>(good.begin(), good.end() - 30), kZipBadFormat});
  cases.push_back({"only the end record's signature", Bytes("PK\x05\x06"), kZipBadFormat});
  {
    auto spanned = good;
    spanned[spanned.size() - 22 + 4] = 1;  // this disk
    cases.push_back({"spanned", spanned, kZipMultiDisk});
    auto counts = good;
    counts[counts.size() - 22 + 8] = 1;  // entries on this disk differ from the total
    cases.push_back({"entry counts differ", counts, kZipMultiDisk});
  }
  {
    auto beyond = good;
    beyond[beyond.size() - 22 + 19] = 0x40;  // directory offset far past the end record
    cases.push_back({"directory past the end record", beyond, kZipBadFormat});
    auto more = good;
    more[more.size() - 22 + 8] = 200;
    more[more.size() - 22 + 10] = 200;  // more entries than records
    cases.push_back({"directory shorter than its entry count", more, kZipBadFormat});
    auto longName = good;
    const size_t directory = longName.size() - 22 - (46 + 5) * 2;
    longName[directory + 28] = 0xFF;  // first name length runs past the copy
    longName[directory + 29] = 0xFF;
    cases.push_back({"name length past the directory", longName, kZipBadFormat});
  }
  for (const auto& c : cases) {
    CUnzippo zip;
    EXPECT_FALSE(zip.Open(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), nullptr)) << c.what;
    EXPECT_EQ(zip.GetLastZipError(), c.error) << c.what;
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_EQ(zip.FindEntry("a.txt"), nullptr);
  }
  CUnzippo file;
  EXPECT_FALSE(file.Open(Store("text.zip", Bytes("hello, not a zip")).c_str(), nullptr));
  EXPECT_EQ(file.GetLastZipError(), kZipBadFormat);
  EXPECT_FALSE(file.Open(u"\\missing.zip", nullptr));
  EXPECT_EQ(file.GetLastZipError(), kZipCantOpen);
  EXPECT_FALSE(file.Open(static_cast<LPCWSTR>(nullptr), nullptr));
  EXPECT_FALSE(file.Open(u"", nullptr));
  EXPECT_FALSE(file.Open(good.data(), 0, nullptr));
  // The failed opens left the object reusable.
  EXPECT_TRUE(file.Open(good.data(), static_cast<DWORD>(good.size()), nullptr));
  EXPECT_EQ(Extract(file, "b.txt"), SampleData(2000, 4));
}

TEST_F(UnzippoTest, DamagedEntryDataIsAnErrorNotSuccess) {
  const auto data = SampleData(3000, 5);
  const auto good = BuildZip({{"d", data, true}, {"s", data, false}});
  // Local headers: "d" at 0 (30 + 1 name byte), "s" after d's data.
  CUnzippo probe;
  ASSERT_TRUE(probe.Open(good.data(), static_cast<DWORD>(good.size()), nullptr));
  const DWORD deflatedSize = ReadLe32(probe.FindEntry("d") + dir::kCompressedSize);
  const DWORD storedAt = ReadLe32(probe.FindEntry("s") + dir::kLocalHeaderOffset) + 31;

  auto badStored = good;
  badStored[storedAt + 100] ^= 0x01;
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(badStored.data(), static_cast<DWORD>(badStored.size()), nullptr));
  EXPECT_TRUE(Extract(zip, "s").empty());
  EXPECT_EQ(zip.GetLastZipError(), kZipCrcMismatch);

  auto badDeflated = good;
  for (DWORD i = 31 + deflatedSize / 3; i < 31 + deflatedSize / 3 + 20; ++i) badDeflated[i] ^= 0x5A;
  ASSERT_TRUE(zip.Open(badDeflated.data(), static_cast<DWORD>(badDeflated.size()), nullptr));
  EXPECT_TRUE(Extract(zip, "d").empty());
  EXPECT_TRUE(zip.GetLastZipError() == kZipInflateError || zip.GetLastZipError() == kZipCrcMismatch)
      << zip.GetLastZipError();
  // The other entry still reads.
  EXPECT_EQ(Extract(zip, "s"), data);
}

TEST_F(UnzippoTest, AnEntryClaimingMoreThanItsBytesCanHoldIsRefusedBeforeAllocating) {
  const std::vector<uint8_t> zeros(1 << 20, 0);  // deflates about 1000-fold, near the format's limit
  const auto good = BuildZip({{"zeros", zeros, true}, {"stored", SampleData(500, 3), false}});
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(good.data(), static_cast<DWORD>(good.size()), nullptr));
  EXPECT_EQ(Extract(zip, "zeros"), zeros);
  EXPECT_EQ(Extract(zip, "stored").size(), 500u);

  // The directory records' uncompressed sizes (zip offset 24) patched to claim almost 4 GiB,
  // and a stored entry claiming one byte more than it holds.
  auto lying = good;
  std::vector<size_t> records;
  for (size_t i = 0; i + 4 <= lying.size(); ++i)
    if (lying[i] == 'P' && lying[i + 1] == 'K' && lying[i + 2] == 1 && lying[i + 3] == 2) records.push_back(i);
  ASSERT_EQ(records.size(), 2u);
  const DWORD claims[] = {0xFFFFFFF0u, 501u};
  for (size_t r = 0; r < 2; ++r)
    for (int b = 0; b < 4; ++b) lying[records[r] + 24 + b] = static_cast<uint8_t>(claims[r] >> (8 * b));
  ASSERT_TRUE(zip.Open(lying.data(), static_cast<DWORD>(lying.size()), nullptr));
  DWORD size = 0;
  EXPECT_EQ(zip.ExtractFileAlloc("zeros", &size), nullptr);
  EXPECT_EQ(zip.GetLastZipError(), kZipBadFormat);
  EXPECT_EQ(zip.ExtractFileAlloc("stored", &size), nullptr);
  EXPECT_EQ(zip.GetLastZipError(), kZipBadFormat);
}

// Patches the uncompressed size (zip offset 24) of every directory record.
void ClaimSize(std::vector<uint8_t>& archive, DWORD claim) {
  for (size_t i = 0; i + 28 <= archive.size(); ++i)
    if (archive[i] == 'P' && archive[i + 1] == 'K' && archive[i + 2] == 1 && archive[i + 3] == 2)
      for (int b = 0; b < 4; ++b) archive[i + 24 + b] = static_cast<uint8_t>(claim >> (8 * b));
}

TEST_F(UnzippoTest, ALimitRefusesLargerEntriesBeforeReadingThem) {
  const auto data = SampleData(70000, 9);
  const auto archive = BuildZip({{"frame.bmp", data, true, "47C21F80"}, {"small.bmp", SampleData(10, 1), false}});
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), "47C21F80"));
  DWORD size = 0;
  EXPECT_EQ(zip.ExtractFileAlloc("frame.bmp", &size, 69999), nullptr);
  EXPECT_EQ(zip.GetLastZipError(), kZipMoreData);
  BYTE* whole = zip.ExtractFileAlloc("frame.bmp", &size, 70000);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(whole, whole + size), data);
  std::free(whole);
  // With a limit of 0 only empty entries come out; the limit leaves a sound archive sound.
  EXPECT_EQ(zip.ExtractFileAlloc("small.bmp", &size, 0), nullptr);
  EXPECT_EQ(Extract(zip, "small.bmp").size(), 10u);
}

// An entry's size is a claim until its data bears it out. One MiB of data that does not
// compress may claim up to about a thousand times as much; extracting it must cost what the data
// holds, not the claim. A child process with 256 MiB of address space to spare extracts an entry
// claiming 900 MiB: the data runs short (kZipMoreData), where allocating the claim first would
// run out of memory (kZipNoMemory).
TEST_F(UnzippoTest, AClaimedSizeIsNotAllocatedAheadOfTheData) {
  std::vector<uint8_t> noise(1 << 20);
  std::mt19937 random(7);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  auto archive = BuildZip({{"frame.bmp", noise, true}});
  ClaimSize(archive, 900u << 20);
  CUnzippo zip;
  ASSERT_TRUE(zip.Open(archive.data(), static_cast<DWORD>(archive.size()), nullptr));
  DWORD claimed = 0;
  ASSERT_TRUE(zip.GetFileSize("frame.bmp", &claimed));
  ASSERT_EQ(claimed, 900u << 20);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t spare = 256ull << 20;
    const rlimit limit{static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + spare,
                       RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    DWORD size = 0;
    BYTE* data = zip.ExtractFileAlloc("frame.bmp", &size);
    _exit(data ? 101 : zip.GetLastZipError());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kZipMoreData) << "2 is kZipNoMemory";
}

// An archive image that ends where the process may not read on: any read past the image's end
// stops the test.
class GuardedImage {
 public:
  explicit GuardedImage(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    readable_ = (bytes.size() + page - 1) / page * page;
    void* block = mmap(nullptr, readable_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    block_ = static_cast<uint8_t*>(block);
    mprotect(block_ + readable_, page, PROT_NONE);
    image_ = block_ + readable_ - bytes.size();
    std::memcpy(image_, bytes.data(), bytes.size());
  }
  ~GuardedImage() {
    if (block_) munmap(block_, readable_ + static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;
  const uint8_t* data() const { return image_; }

 private:
  uint8_t* block_ = nullptr;
  uint8_t* image_ = nullptr;
  size_t readable_ = 0;
};

// Entries kept without compression or encryption are read where they lie in a memory image, and
// only when all of their bytes lie inside it and match their CRC; extraction keeps its verdict
// on every entry the in-place read leaves alone.
TEST_F(UnzippoTest, StoredEntriesAreReadInPlaceOnlyWhollyInsideTheImage) {
  const auto data = SampleData(5000, 7);
  ZipEntryPlan described{"described", data};
  described.dataDescriptor = true;
  const auto good = BuildZip({{"plain", data}, {"packed", data, true}, {"locked", data, false, "k4tr92wx"}, described});
  // "plain" comes first: its local header at 0, its bytes after the 30-byte header and its name;
  // its directory record where the end record says, fields 4 bytes on from the copy's offsets.
  const DWORD directory = ReadLe32(good.data() + good.size() - 22 + 16) + 4;
  const DWORD plainAt = 30 + 5;
  auto put32 = [](std::vector<uint8_t>& b, size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> bend;
    bool inPlace;   // "plain" read where it lies
    bool extracts;  // "plain" extracted
  };
  const Case cases[] = {
      {"intact", [](std::vector<uint8_t>&) {}, true, true},
      {"sizes running past the image",
       [&](std::vector<uint8_t>& b) {
         put32(b, directory + dir::kCompressedSize, static_cast<DWORD>(b.size()));
         put32(b, directory + dir::kUncompressedSize, static_cast<DWORD>(b.size()));
       },
       false, false},
      {"local header past the image",
       [&](std::vector<uint8_t>& b) { put32(b, directory + dir::kLocalHeaderOffset, static_cast<DWORD>(b.size() - 10)); }, false,
       false},
      {"local extra field past the image",
       [&](std::vector<uint8_t>& b) {
         b[28] = 0xFF;
         b[29] = 0xFF;
       },
       false, false},
      {"a changed byte", [&](std::vector<uint8_t>& b) { b[plainAt + 100] ^= 0x01; }, false, false},
      {"a stored size that differs from the read size",
       [&](std::vector<uint8_t>& b) { put32(b, directory + dir::kCompressedSize, 4999); }, false, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.bend(bytes);
    GuardedImage image(bytes);
    ASSERT_NE(image.data(), nullptr);
    CUnzippo zip;
    ASSERT_TRUE(zip.Open(image.data(), static_cast<DWORD>(bytes.size()), "k4tr92wx")) << c.what;
    DWORD size = 1;
    const BYTE* found = zip.FindStoredBytes("PLAIN", &size);
    EXPECT_EQ(found != nullptr, c.inPlace) << c.what;
    if (found) {
      EXPECT_EQ(found, image.data() + plainAt) << c.what;
      EXPECT_EQ(std::vector<uint8_t>(found, found + size), data) << c.what;
    } else {
      EXPECT_EQ(size, 0u) << c.what;
    }
    EXPECT_EQ(Extract(zip, "plain") == data, c.extracts) << c.what;
    // The entries beside it: only the stored, unencrypted one is read in place; all extract.
    EXPECT_EQ(zip.FindStoredBytes("packed", &size), nullptr) << c.what;
    EXPECT_EQ(zip.FindStoredBytes("locked", &size), nullptr) << c.what;
    EXPECT_EQ(zip.FindStoredBytes("missing", &size), nullptr) << c.what;
    const BYTE* describedBytes = zip.FindStoredBytes("described", &size);
    ASSERT_NE(describedBytes, nullptr) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(describedBytes, describedBytes + size), data) << c.what;
    for (const char* name : {"packed", "locked", "described"}) EXPECT_EQ(Extract(zip, name), data) << c.what << " " << name;
  }
  // An archive read from its file has no image to point into.
  CUnzippo fromFile;
  ASSERT_TRUE(fromFile.Open(Store("stored.zip", good).c_str(), nullptr));
  DWORD size = 0;
  EXPECT_EQ(fromFile.FindStoredBytes("plain", &size), nullptr);
  EXPECT_EQ(Extract(fromFile, "plain"), data);
}

}  // namespace
