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
#include <iterator>
#include <stop_token>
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

  // The installed file as it was, written a while ago.
  void Install(const std::vector<BYTE>& installed) {
    WriteBytes(file_, installed, std::ios::trunc);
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
    Install(BuildCitiesDb(ManyPagesDb(u"Old ")));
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

// What one call answers, as bytes; empty when it refuses. A rewrite may land between two calls,
// so each call is judged on its own: its answer comes wholly from the file as it was opened, or
// it refuses.
struct Call {
  const char* what;
  std::function<std::vector<BYTE>(const CCitiesDB&)> ask;
};

template <class... T>
std::vector<BYTE> BytesOf(const T&... parts) {
  std::vector<BYTE> bytes;
  (bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&parts), reinterpret_cast<const BYTE*>(&parts) + sizeof parts),
   ...);
  return bytes;
}

const Call kCalls[] = {
    {"a prefix search",
     [](const CCitiesDB& cities) {
       FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"m"};
       DWORD first = 0;
       const DWORD found = cities.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
       return found ? BytesOf(found, first) : std::vector<BYTE>{};
     }},
    {"a lookup by id",
     [](const CCitiesDB& cities) {
       const DWORD munich = 6;
       DWORD position = 0;
       const BYTE* city = cities.FastDbFind(CITYDB_TABLE_CITIES, &munich, &position);
       return city ? BytesOf(city, position) : std::vector<BYTE>{};
     }},
    {"a time zone's block",
     [](const CCitiesDB& cities) {
       TIME_ZONE_INFORMATION zone{};
       return cities.FastDbGetTimeZone(2, &zone) ? BytesOf(zone) : std::vector<BYTE>{};
     }},
};

// Searches run without pause on another thread while the file is rewritten under them, in each
// of the ways and many times over, each time on a database opened anew: every call answers as
// over the old file or refuses, and the process lives.
TEST_F(RewrittenCitiesDb, SearchesRunningWhileTheFileIsRewrittenNeverFault) {
  const auto installed = BuildCitiesDb(ManyPagesDb(u"Old "));
  for (int round = 0; round < 20; ++round) {
    for (const Rewrite& rewrite : kRewrites) {
      SCOPED_TRACE(rewrite.what);
      Install(installed);
      CCitiesDB cities;
      ASSERT_TRUE(cities.Open());
      ASSERT_EQ(Answers(cities), OldAnswers());
      std::vector<std::vector<BYTE>> old;
      for (const Call& call : kCalls) {
        old.push_back(call.ask(cities));
        ASSERT_FALSE(old.back().empty()) << call.what;
      }
      std::atomic<long> searches{0};
      std::vector<std::atomic<long>> mixed(std::size(kCalls));
      std::jthread searcher([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
          for (size_t c = 0; c < std::size(kCalls); ++c) {
            const auto answer = kCalls[c].ask(cities);
            if (!answer.empty() && answer != old[c]) ++mixed[c];
          }
          ++searches;
        }
      });
      // Records by position are not searches: they read what the file holds now, and must not fault.
      std::jthread positionalReader([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
          size_t read = 0;
          for (DWORD i = 0, n = cities.FastDbGetCount(CITYDB_TABLE_CITIES); i < n; ++i)
            read += std::u16string(cities.GetRecordString(cities.FastDbGetRecord(CITYDB_TABLE_CITIES, i), CITY_NAME))
                        .size();
          EXPECT_LT(read, 1u << 30);
        }
      });
      auto searchesGoOn = [&] {
        const long before = searches;
        return qor::test::WaitUntil([&] { return searches >= before + 100; });
      };
      ASSERT_TRUE(searchesGoOn());
      rewrite.apply(file_, other_);
      ASSERT_TRUE(searchesGoOn());
      searcher.request_stop();
      searcher.join();
      positionalReader.request_stop();
      positionalReader.join();
      for (size_t c = 0; c < std::size(kCalls); ++c)
        EXPECT_EQ(mixed[c].load(), 0) << kCalls[c].what << " answered from a mixture of two files";
      for (const Call& call : kCalls) EXPECT_EQ(call.ask(cities), std::vector<BYTE>{}) << call.what;
    }
  }
}

}  // namespace
