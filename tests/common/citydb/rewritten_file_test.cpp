// The installed cities database rewritten in place while a program has it open, as a program
// outside the device may do (`cp` over it, a shortened copy, other bytes of the same length):
// the reader never faults, and a search or lookup over the changed file answers nothing rather
// than a mixture of the two files.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "small_cities_db.h"
#include "temp_device.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The small database with enough Australian towns to span dozens of pages, so that a shortened
// file leaves pages of the mapping past its end.
CityDbContents ManyPagesDb(const std::u16string& townPrefix) {
  auto db = qor::test::SmallCitiesDb();
  for (DWORD i = 0; i < 3000; ++i)
    db.cities.push_back({1000 + i, 12, 0, townPrefix + std::u16string(u"town ") + static_cast<char16_t>(u'A' + i % 26),
                         u"", -2000, 9000, 0});
  return db;
}

void WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// How a program outside the device rewrites the file in place (the same file, not a new one).
struct Rewrite {
  const char* what;
  std::function<void(const fs::path& file, const fs::path& other)> apply;
};

const Rewrite kRewrites[] = {
    {"copied over with another database (cp)",
     [](const fs::path& file, const fs::path& other) { fs::copy_file(other, file, fs::copy_options::overwrite_existing); }},
    {"cut to nothing", [](const fs::path& file, const fs::path&) { fs::resize_file(file, 0); }},
    {"cut to a third", [](const fs::path& file, const fs::path&) { fs::resize_file(file, fs::file_size(file) / 3); }},
    {"other bytes of the same length written over it",
     [](const fs::path& file, const fs::path&) {
       WriteBytes(file, std::vector<BYTE>(fs::file_size(file), 0xA5), std::ios::in | std::ios::out);
     }},
};

class RewrittenCitiesDb : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    file_ = qor::test::WriteProgramCitiesDb(device_.Root(), ManyPagesDb(u"Old "));
    other_ = device_.Root() / "other.db";
    WriteBytes(other_, BuildCitiesDb(ManyPagesDb(u"Mill ")), std::ios::trunc);
    // Installed a while ago: a rewrite now gives the file another time of writing.
    fs::last_write_time(file_, fs::last_write_time(file_) - std::chrono::hours(1));
  }

  // What the reader finds now: the names of the first three cities whose name starts with "m",
  // Munich's name and Berlin's time zone, and every city name of the table read by position.
  // Empty when a search refuses.
  static std::vector<std::u16string> Answers(const CCitiesDB& cities) {
    std::vector<std::u16string> answers;
    FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"m"};
    DWORD first = 0;
    const DWORD found = cities.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
    for (DWORD i = 0; i < found && i < 3; ++i)
      answers.emplace_back(cities.GetRecordString(cities.FastDbGetRecord(CITYDB_CITY_NAMES_BY_TEXT, first + i), CITY_NAME_TEXT));
    const DWORD munich = 6;
    if (const BYTE* city = cities.FastDbFind(CITYDB_TABLE_CITIES, &munich, nullptr))
      answers.emplace_back(cities.GetRecordString(city, CITY_NAME));
    TIME_ZONE_INFORMATION zone{};
    if (cities.FastDbGetTimeZone(2, &zone)) {
      const std::string bias = std::to_string(zone.Bias);
      answers.emplace_back(bias.begin(), bias.end());
    }
    // Records by position are not searches: they read what the file holds now, and must not fault.
    size_t read = 0;
    for (DWORD i = 0, n = cities.FastDbGetCount(CITYDB_TABLE_CITIES); i < n; ++i)
      read += std::u16string(cities.GetRecordString(cities.FastDbGetRecord(CITYDB_TABLE_CITIES, i), CITY_NAME)).size();
    EXPECT_LT(read, 1u << 30);
    return answers;
  }

  static std::vector<std::u16string> OldAnswers() { return {u"Mosbach", u"Munich", u"M\u00fcnchen", u"Munich", u"-60"}; }

  fs::path file_, other_;
};

TEST_F(RewrittenCitiesDb, ASearchOverTheChangedFileAnswersNothingAndNothingFaults) {
  for (const Rewrite& rewrite : kRewrites) {
    SCOPED_TRACE(rewrite.what);
    const auto installed = BuildCitiesDb(ManyPagesDb(u"Old "));
    WriteBytes(file_, installed, std::ios::trunc);
    fs::last_write_time(file_, fs::last_write_time(file_) - std::chrono::hours(1));
    CCitiesDB cities;
    ASSERT_TRUE(cities.Open());
    ASSERT_EQ(Answers(cities), OldAnswers());
    rewrite.apply(file_, other_);
    EXPECT_EQ(Answers(cities), std::vector<std::u16string>{}) << "answered from the changed file";
    EXPECT_EQ(Answers(cities), std::vector<std::u16string>{}) << "answered once it had refused";
    CCitiesDB reopened;  // the next open reads the file as it is now
    if (reopened.Open()) {
      EXPECT_NE(Answers(reopened), std::vector<std::u16string>{});
    }
  }
}

// Searches run without pause on another thread while the file is rewritten under them, over and
// over: every answer is the old one or none, and the process lives.
TEST_F(RewrittenCitiesDb, SearchesRunningWhileTheFileIsRewrittenNeverFault) {
  CCitiesDB cities;
  ASSERT_TRUE(cities.Open());
  std::atomic<bool> stop{false};
  std::atomic<long> searches{0}, mixed{0};
  std::thread searcher([&] {
    const auto old = OldAnswers();
    while (!stop) {
      const auto answers = Answers(cities);
      if (!answers.empty() && answers != old) ++mixed;
      ++searches;
    }
  });
  auto searchesGoOn = [&] {
    const long before = searches;
    return qor::test::WaitUntil([&] { return searches >= before + 20; });
  };
  ASSERT_TRUE(searchesGoOn());
  for (int round = 0; round < 20; ++round) {
    for (const Rewrite& rewrite : kRewrites) {
      rewrite.apply(file_, other_);
      ASSERT_TRUE(searchesGoOn()) << rewrite.what;
    }
  }
  stop = true;
  searcher.join();
  EXPECT_EQ(mixed.load(), 0) << "searches answered from a mixture of two files";
  EXPECT_EQ(Answers(cities), std::vector<std::u16string>{});
}

}  // namespace
