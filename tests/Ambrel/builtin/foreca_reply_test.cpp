// The compact binary reply: header checks, the XOR, signed and missing temperatures, and the
// condition table; the mirror order and the request URL.
#include "builtin/ForecaProvider.h"
#include "builtin/ForecaReply.h"
#include "foreca_reply_bytes.h"
#include "streams/byte_storage.h"

#include <win/text.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using foreca_test::Record;
using foreca_test::Reply;

// Leaves the stream positioned after the bytes it wrote.
void Fill(CByteStorage& stream, const std::string& bytes) {
  stream.Write(bytes.data(), static_cast<DWORD>(bytes.size()));
}

TEST(ForecaReply, DecodesRecordsThroughTheKeyWithSignedTemperatures) {
  Record r;
  r.day = 14;
  r.month = 3;
  r.year = 2026;
  r.hour = 15;
  r.temperatureHigh = -5;  // 0xFB
  r.temperatureLow = -12;
  r.pressureHigh = 1033;
  r.octant = 3;
  CByteStorage stream;
  // The second record keeps the defaults and checks that the key is applied to each record, its
  // high temperature decoding to 20.
  Fill(stream, Reply({r, Record{}}, 0xC3));
  // The decoder rewinds: a stream left at its end reads the same.
  CForecaReply reply;
  ASSERT_TRUE(DecodeForecaReply(&reply, &stream));
  ASSERT_EQ(reply.GetCount(), 2u);
  const FORECA_RECORD first = reply.GetRecord(0);
  EXPECT_EQ(first.day, 14);
  EXPECT_EQ(first.month, 3);
  EXPECT_EQ(first.year, 2026);
  EXPECT_EQ(first.hour, 15);
  EXPECT_EQ(first.temperatureHigh, -5);
  EXPECT_EQ(first.temperatureLow, -12);
  EXPECT_EQ(first.pressureHigh, 1033);
  EXPECT_EQ(first.windOctant, 3);
  EXPECT_EQ(reply.GetRecord(1).temperatureHigh, 20);
}

// Each case first decodes a good reply into the same object, so the zero count shows that a
// refused reply clears earlier records.
TEST(ForecaReply, RefusesDamagedRepliesAndIsLeftEmpty) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Two records are 6 + 40 = 46 bytes; cutting one leaves 45.
  std::string cut = Reply({Record{}, Record{}});
  cut.resize(cut.size() - 1);
  const Case cases[] = {
      {"version 2", Reply({Record{}}, 0x11, 2)},
      {"version 0", Reply({Record{}}, 0x11, 0)},
      {"count 0", Reply({Record{}}, 0x11, 1, 0)},
      {"header cut short", std::string("\x01\x00\x01", 3)},
      {"empty", std::string()},
      {"records cut short", cut},
      {"count larger than the records", Reply({Record{}}, 0x11, 1, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CForecaReply reply;
    CByteStorage good;
    Fill(good, Reply({Record{}}));
    ASSERT_TRUE(DecodeForecaReply(&reply, &good));
    CByteStorage stream;
    Fill(stream, c.bytes);
    EXPECT_FALSE(DecodeForecaReply(&reply, &stream));
    EXPECT_EQ(reply.GetCount(), 0u);
  }
}

TEST(ForecaReply, MissingTemperatureIs127) {
  Record r;
  r.temperatureHigh = 127;
  CByteStorage stream;
  Fill(stream, Reply({r}));
  CForecaReply reply;
  ASSERT_TRUE(DecodeForecaReply(&reply, &stream));
  // 127 is read as the missing mark, not as a temperature.
  EXPECT_EQ(reply.GetRecord(0).temperatureHigh, kForecaMissingTemperature);
}

// Each row gives a group's codes for intensities 0 to 3; intensity 4 gives 0 for every group, as
// do groups 0 to 3, 11 and 255.
TEST(ForecaReply, ConditionCodeTable) {
  struct Case {
    int group;
    int codes[4];
  };
  const Case table[] = {
      {0, {0, 0, 0, 0}},     {3, {0, 0, 0, 0}},     {4, {14, 8, 8, 8}},     {5, {14, 7, 7, 7}},
      {6, {16, 10, 10, 11}}, {7, {16, 10, 10, 11}}, {8, {15, 13, 13, 13}}, {9, {2, 3, 4, 5}},
      {10, {2, 3, 4, 5}},    {11, {0, 0, 0, 0}},    {255, {0, 0, 0, 0}},
  };
  for (const Case& c : table) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ForecaConditionCode(c.group, i), c.codes[i]) << "group " << c.group << " intensity " << i;
    EXPECT_EQ(ForecaConditionCode(c.group, 4), 0) << "group " << c.group;
  }
}

// "%%s" in Format leaves a literal "%s" in each URL for the location.
std::vector<CString> Mirrors(int n) {
  std::vector<CString> mirrors;
  for (int i = 0; i < n; ++i) {
    CString m;
    m.Format(u"http://m%d/weather/foreca_index.php?id=%%s", i);
    mirrors.push_back(m);
  }
  return mirrors;
}

// The seed whose first rand() is 32767, the value that would give an index one past the list.
DWORD SeedGivingTopValueFirst() {
  // The step 214013 × seed + 2531011, bits 16 to 30, is the value a rand() of that form returns
  // first after seeding with seed.
  for (DWORD seed = 0;; ++seed) {
    if ((((seed * 214013u + 2531011u) >> 16) & 0x7FFF) == 0x7FFF) return seed;
  }
}

TEST(ForecaShuffle, KeepsEveryMirrorOnceWhateverTheSeed) {
  const std::vector<CString> original = Mirrors(4);
  // The seeds cover 0, the top of the DWORD range and the seed whose first draw is the largest
  // value.
  std::vector<DWORD> seeds = {0, 1, 12345, 0xFFFFFFFF, SeedGivingTopValueFirst()};
  for (DWORD seed : seeds) {
    std::vector<CString> shuffled = original;
    ShuffleServers(shuffled, seed);
    ASSERT_EQ(shuffled.size(), original.size());
    for (const CString& m : original)
      EXPECT_EQ(std::count_if(shuffled.begin(), shuffled.end(), [&](const CString& s) { return s == m; }), 1)
          << "seed " << seed;
  }
  // The same seed gives the same order.
  std::vector<CString> a = original, b = original;
  ShuffleServers(a, 777);
  ShuffleServers(b, 777);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  // A one-item list stays as it was.
  std::vector<CString> one = Mirrors(1);
  ShuffleServers(one, 5);
  EXPECT_EQ(one[0], Mirrors(1)[0]);
}

TEST(ForecaProvider, RequestUrlAndExtraQuery) {
  CForecaProvider::Options options;
  options.mirrors = {CString(u"http://host:81/p/weather/foreca_index.php?id=%s")};
  options.shuffle = false;
  CForecaProvider provider(options);
  // The location is put in as given: "100%25" is neither decoded nor escaped again.
  EXPECT_EQ(CString(provider.MakeRequestUrl(provider.GetMirrors()[0], u"100%25")),
            CString(u"http://host:81/p/weather/foreca_index.php?id=100%25"));
  // Null and empty parts are refused; accepted parts are joined with '&' in the order given.
  EXPECT_EQ(provider.AppendQuery(nullptr), E_FAIL);
  EXPECT_EQ(provider.AppendQuery(u""), E_FAIL);
  EXPECT_EQ(provider.AppendQuery(u"A"), S_OK);
  EXPECT_EQ(provider.AppendQuery(u"B"), S_OK);
  EXPECT_EQ(provider.GetExtraQuery(), CString(u"A&B"));
  // The mirror URL already has its query, so the extra one joins it with '&'.
  EXPECT_EQ(provider.MakeRequestUrl(provider.GetMirrors()[0], u"7"),
            CString(u"http://host:81/p/weather/foreca_index.php?id=7&A&B"));
  // A URL without '?' gets one before the extra query; without "%s" no location is put in.
  EXPECT_EQ(provider.MakeRequestUrl(CString(u"http://h/plain"), u"7"), CString(u"http://h/plain?A&B"));
}

TEST(ForecaProvider, FixedAnswers) {
  // With shuffle on, all four mirrors are still kept.
  CForecaProvider provider(CForecaProvider::Options{Mirrors(4), true, 1000});
  EXPECT_EQ(provider.GetMirrors().size(), 4u);
  EXPECT_EQ(provider.GetCaps(), 0);
  EXPECT_EQ(CString(provider.GetName()), CString(u"Foreca"));
  EXPECT_EQ(CString(provider.GetDescription()), CString(u"Foreca weather source"));
  EXPECT_EQ(provider.GetCodeTypes(), 0x80000000u);
  EXPECT_EQ(provider.GetParam(), 0);
  provider.SetParam(3);
  EXPECT_EQ(provider.GetParam(), 3);
  EXPECT_EQ(provider.Reserved1(), 0);
  EXPECT_EQ(provider.Reserved2(nullptr), static_cast<void*>(static_cast<IWeatherProvider*>(&provider)));
  EXPECT_EQ(provider.GetIcon(16, 16), nullptr);
  // Without a data object the fetch fails with E_FAIL.
  EXPECT_EQ(provider.GetWeather(u"1", 0, nullptr), E_FAIL);
}

}  // namespace
