#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "template/MetarReport.h"
#include "test_paths.h"

namespace {

// Phenomenon bytes: present, with intensity or with descriptor.
constexpr int Light = 1 | kMetarLight << 1;     // 3
constexpr int Moderate = 1 | kMetarModerate << 1;  // 5
constexpr int Heavy = 1 | kMetarHeavy << 1;     // 7
constexpr int WithDescriptor(int code) { return 1 | code << 3; }
constexpr int TS = 10, SH = 9, FZ = 11, BC = 5, MI = 4;

struct Expected {
  int flags;
  int windUnit;
  int windDirection;
  int windSpeed;
  int gustSpeed;
  int visibility;
  int cloudCover;
  std::vector<std::pair<int, int>> phenomena;  // index, byte; every other byte is 0
};

struct DecodeCase {
  const char* text;
  Expected expected;
};

void ExpectRecord(const char* text, const Expected& e) {
  MetarReport r;
  std::memset(&r, 0xA5, sizeof r);  // decoding must set every field
  EXPECT_EQ(DecodeMetarReport(text, &r), 1);
  SCOPED_TRACE(text);
  EXPECT_EQ(r.flags, e.flags);
  EXPECT_EQ(r.windUnit, e.windUnit);
  EXPECT_EQ(r.windDirection, e.windDirection);
  EXPECT_EQ(r.windSpeed, e.windSpeed);
  EXPECT_EQ(r.gustSpeed, e.gustSpeed);
  EXPECT_EQ(r.visibility, e.visibility);
  EXPECT_EQ(r.cloudCover, e.cloudCover);
  uint8_t expected[kMetarPhenomenonCount] = {};
  for (auto [index, byte] : e.phenomena) expected[index] = static_cast<uint8_t>(byte);
  for (int i = 0; i < kMetarPhenomenonCount; ++i) EXPECT_EQ(r.phenomena[i], expected[i]) << "phenomenon " << i;
}

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << std::string(c.text).substr(0, 24); }

class DecodeMetarTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeMetarTest, FillsTheRecord) { ExpectRecord(GetParam().text, GetParam().expected); }

// Constructed cases: one rule each.
INSTANTIATE_TEST_SUITE_P(
    Rules, DecodeMetarTest,
    ::testing::Values(
        DecodeCase{"METAR KJFK 121651Z 18010G20KT 9999 -RA BKN030 OVC100",
                   {15, 0, 180, 10, 20, -1, 4, {{kMetarRA, Light}}}},
        DecodeCase{"KJFK 121651Z VRB03KT", {1, 0, -1, 3, -1, 0, 0, {}}},
        // CAVOK counts only while no cloud group was decoded
        DecodeCase{"KJFK 121651Z BKN030 CAVOK", {4, 0, 0, 0, 0, 0, 3, {}}},
        DecodeCase{"KJFK 121651Z CAVOK FEW030", {4, 0, 0, 0, 0, 0, 1, {}}},
        // a descriptor replaces the intensity; the first group of a phenomenon wins
        DecodeCase{"KJFK 121651Z TSRA +RA", {8, 0, 0, 0, 0, 0, 0, {{kMetarRA, WithDescriptor(TS)}}}},
        DecodeCase{"KJFK 121651Z +RA TSRA", {8, 0, 0, 0, 0, 0, 0, {{kMetarRA, Heavy}}}},
        // no group of exactly four characters: nothing is numbered, nothing decoded
        DecodeCase{"METAR KJFKX 121651Z 18010KT 9999 RA", {0, 0, 0, 0, 0, 0, 0, {}}},
        // station and time are never decoded, even when they look like data
        DecodeCase{"9999 1234 FEW010", {4, 0, 0, 0, 0, 0, 1, {}}},
        // a second wind or visibility group goes on to the later decoders
        DecodeCase{"KJFK 121651Z 18010KT 27015KT 0800 9000 VV002",
                   {7, 0, 180, 10, -1, 800, 5, {}}},
        // wind units and their rejection
        DecodeCase{"KJFK 121651Z 09010MPS", {1, 1, 90, 10, -1, 0, 0, {}}},
        DecodeCase{"KJFK 121651Z 090100KPH", {1, 2, 90, 100, -1, 0, 0, {}}},
        DecodeCase{"KJFK 121651Z 09010G25MPH", {1, 3, 90, 10, 25, 0, 0, {}}},
        DecodeCase{"KJFK 121651Z 09010KTS 09010G 0901KT 09001KT", {1, 0, 90, 1, -1, 0, 0, {}}},
        DecodeCase{"KJFK 121651Z 09010G//KT /////KT", {0, 0, 0, 0, 0, 0, 0, {}}},
        // visibility: exactly four digits; 9999 and above mean "unlimited"
        DecodeCase{"KJFK 121651Z 0350", {2, 0, 0, 0, 0, 350, 0, {}}},
        DecodeCase{"KJFK 121651Z 350 10SM 9998", {2, 0, 0, 0, 0, 9998, 0, {}}},
        // cloud groups: two or three known letters, digits optional, nothing else without digits
        DecodeCase{"KJFK 121651Z SKC", {4, 0, 0, 0, 0, 0, 0, {}}},
        DecodeCase{"KJFK 121651Z FEW/// SCT025CB", {4, 0, 0, 0, 0, 0, 2, {}}},
        DecodeCase{"KJFK 121651Z OVC010 FEW020", {4, 0, 0, 0, 0, 0, 4, {}}},
        DecodeCase{"KJFK 121651Z NCD ABC010", {0, 0, 0, 0, 0, 0, 0, {}}},
        // weather groups: intensity, vicinity, descriptors, only the first pair after it
        DecodeCase{"KJFK 121651Z VCFG -SHSN +FZRA BCBR MIFG SNRA",
                   {8, 0, 0, 0, 0, 0, 0,
                    {{kMetarFG, Moderate}, {kMetarSN, WithDescriptor(SH)}, {kMetarRA, WithDescriptor(FZ)},
                     {kMetarBR, WithDescriptor(BC)}}}},
        DecodeCase{"KJFK 121651Z TS VCSH XXRA -RA", {8, 0, 0, 0, 0, 0, 0, {{kMetarRA, Light}}}},
        DecodeCase{"KJFK 121651Z +TSGRRA -SNR ra", {8, 0, 0, 0, 0, 0, 0, {{kMetarGR, WithDescriptor(TS)}}}},
        DecodeCase{"", {0, 0, 0, 0, 0, 0, 0, {}}},
        DecodeCase{" \t\r\n", {0, 0, 0, 0, 0, 0, 0, {}}}));

// Real reports (tests/fixtures/metar/corpus.tsv), decoded by hand.
INSTANTIATE_TEST_SUITE_P(
    RealReports, DecodeMetarTest,
    ::testing::Values(
        // heavy thunderstorm rain and dust storm, gusts, a later TEMPO wind ignored
        DecodeCase{"METAR OIII 021300Z 27048G60KT 4000 +TSRA +DSSS SCT025CB SCT030 BKN070 23/11 Q1014 A2995 "
                   "TEMPO FM 1300 32030G40KT 1500 SA TEMPO 1000 SA TSRA",
                   {15, 0, 270, 48, 60, 4000, 3,
                    {{kMetarRA, WithDescriptor(TS)}, {kMetarDS, Heavy}, {kMetarSA, Moderate}}}},
        // vertical visibility outranks a later NSC
        DecodeCase{"METAR LLBG 110620Z 19014KT 1200 R08/2000 R26/2000 R30/2000 DS VV012 12/M00 Q1010 BECMG "
                   "20020G30KT 2500 DU NSC RMK REP AT 0535Z VIS 2500M IN APCH RWY21",
                   {15, 0, 190, 14, -1, 1200, 5, {{kMetarDS, Moderate}, {kMetarDU, Moderate}}}},
        // metres per second and CAVOK
        DecodeCase{"METAR UHMA 092030Z 08002MPS CAVOK 16/14 Q1020 R88/60D NOSIG RMK END R01/09002MPS "
                   "QFE761/1015",
                   {5, 1, 80, 2, -1, 0, 0, {}}},
        // variable wind, vicinity and a shallow-fog descriptor
        DecodeCase{"SPECI RJFK 132146Z VRB01KT 9999 VCVA BCFG FEW005 BKN150 22/22 Q1016 RMK 1ST005 7AC150 "
                   "A3001 4000N-NE ASH FALL VOLCANIC ASH CLOUD S-SW FG N-NE",
                   {15, 0, -1, 1, -1, -1, 3, {{kMetarVA, Moderate}, {kMetarFG, WithDescriptor(BC)}}}},
        // correction marker, statute miles (not a visibility group), drifting snow after light snow
        DecodeCase{"METAR CYHI 171900Z CCA 34019KT 10SM -SN DRSN VCSH VCFG FEW011 BKN030 BKN040 BKN060 BKN150 "
                   "M05/M09 A2994 RMK SC1ST4SC1SC1AC1 SC TR AC TR CIG RAG VIS SW 15 SLP144",
                   {13, 0, 340, 19, -1, 0, 3, {{kMetarSN, Light}, {kMetarFG, Moderate}}}},
        // freezing drizzle
        DecodeCase{"METAR CYPC 131700Z 30012KT 6SM -FZDZ SCT005 OVC010 M04/M06 A3022 RMK ST3SC5 SLP236",
                   {13, 0, 300, 12, -1, 0, 4, {{kMetarDZ, WithDescriptor(FZ)}}}},
        // a thunderstorm without precipitation stores nothing
        DecodeCase{"METAR KTPA 102242Z COR 08004KT 10SM TS OVC026CB 28/22 A2998",
                   {5, 0, 80, 4, -1, 0, 4, {}}},
        // missing wind; remark words are read as groups like any other ("MISG" = MI + SG)
        DecodeCase{"METAR CWLY 182200Z AUTO /////KT 07/03 A2998 RMK WND MISG CLD MISG WX MISG VIS MISG PCPN "
                   "MISG ICG MISG SLP160",
                   {8, 0, 0, 0, 0, 0, 0, {{kMetarSG, WithDescriptor(MI)}}}},
        // a misspelt wind unit is no wind group
        DecodeCase{"MHLC 090024Z 06012G22TK 5000", {2, 0, 0, 0, 0, 5000, 0, {}}},
        // a double blank between groups
        DecodeCase{"KEWR 101651Z  14005KT 6000 CLR M05/M10 Q1018", {7, 0, 140, 5, -1, 6000, 0, {}}},
        DecodeCase{"KEWR 101651Z 09010MPS", {1, 1, 90, 10, -1, 0, 0, {}}},
        // calm wind, haze
        DecodeCase{"METAR VEPT 111900Z 00000KT 3500 HZ FEW020 SCT250 28/26 Q1005 NOSIG",
                   {15, 0, 0, 0, -1, 3500, 2, {{kMetarHZ, Moderate}}}},
        // rain and mist together
        DecodeCase{"METAR KPIT 092051Z 08015G22KT 3SM RA BR BKN008 OVC023 16/13 A2995 RMK AO2 SLP149",
                   {13, 0, 80, 15, 22, 0, 4, {{kMetarRA, Moderate}, {kMetarBR, Moderate}}}}));

TEST(DecodeMetarTest, LongGroupsAreCutNotOverrun) {
  std::string report = "KJFK 121651Z " + std::string(1000, '9') + " " + std::string(600, 'A') + "RA 18010KT";
  ExpectRecord(report.c_str(), {1, 0, 180, 10, -1, 0, 0, {}});
}

TEST(DecodeMetarTest, EveryReportOfTheCorpusDecodesConsistently) {
  std::ifstream corpus(qor::test::SourceRoot() / "tests/fixtures/metar/corpus.tsv");
  ASSERT_TRUE(corpus.is_open());
  std::string line;
  bool sawWind = false, sawCloud = false, sawWeather = false, sawVisibility = false;
  while (std::getline(corpus, line)) {
    SCOPED_TRACE(line);
    MetarReport first;
    MetarReport second;
    std::memset(&first, 0x5A, sizeof first);
    DecodeMetarReport(line.c_str(), &first);
    DecodeMetarReport(line.c_str(), &second);
    ASSERT_EQ(std::memcmp(&first, &second, sizeof first), 0);  // nothing left over from before

    EXPECT_EQ(first.flags & ~15, 0);
    if (first.flags & kMetarHasWind) {
      sawWind = true;
      EXPECT_GE(first.windUnit, 0);
      EXPECT_LE(first.windUnit, 3);
    } else {
      EXPECT_EQ(first.windSpeed, 0);
      EXPECT_EQ(first.gustSpeed, 0);
    }
    sawVisibility |= (first.flags & kMetarHasVisibility) != 0;
    if (first.flags & kMetarHasCloud) {
      sawCloud = true;
      EXPECT_GE(first.cloudCover, 0);
      EXPECT_LE(first.cloudCover, 5);
    }
    bool anyWeather = false;
    for (uint8_t b : first.phenomena) {
      anyWeather |= b != 0;
      if (b == 0) continue;
      EXPECT_TRUE(MetarPhenomenonPresent(b));
      EXPECT_TRUE(MetarPhenomenonDescriptor(b) == 0 || MetarPhenomenonIntensity(b) == 0);
    }
    EXPECT_EQ(anyWeather, (first.flags & kMetarHasWeather) != 0);
    sawWeather |= anyWeather;
  }
  EXPECT_TRUE(sawWind && sawCloud && sawWeather && sawVisibility);
}

}  // namespace
