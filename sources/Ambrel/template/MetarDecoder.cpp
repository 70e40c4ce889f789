/*
 * Splits report text into blank-separated groups and hands each group after the station and the
 * time to MetarGroupDecoder, which writes straight into the caller's MetarReport. The decoder
 * tries wind, visibility, cloud and weather in that order and stops at the first that accepts a
 * group. Wind and visibility come from their first accepted group, cloud cover keeps the highest
 * cover met, and each phenomenon keeps its first group; groups that no step accepts change
 * nothing.
 */
#include <cstdint>
#include <cstring>

#include "template/MetarReport.h"
#include "template/NumberScan.h"
#include "template/TextScan.h"

namespace {

struct MetarCode {
  const char* text;
  int code;
};

// "VV" has the highest value, so Cloud, which keeps the maximum, lets it outrank any cover.
const MetarCode kCloudCovers[] = {
    {"SKC", kMetarClear}, {"CLR", kMetarClear},     {"NSC", kMetarClear},    {"FEW", kMetarFew},
    {"SCT", kMetarScattered}, {"BKN", kMetarBroken}, {"OVC", kMetarOvercast}, {"VV", kMetarSkyObscured},
};
// Descriptor values are nonzero and below 16, so 0 can mean no descriptor in Weather and each fits
// the four descriptor bits of a phenomenon byte.
const MetarCode kDescriptors[] = {
    {"MI", 4}, {"BC", 5}, {"PR", 6}, {"DR", 7}, {"BL", 8}, {"SH", 9}, {"TS", kMetarThunderstorm}, {"FZ", 11},
};
const MetarCode kPhenomena[] = {
    {"DZ", kMetarDZ}, {"RA", kMetarRA}, {"SN", kMetarSN}, {"SG", kMetarSG}, {"IC", kMetarIC},
    {"PL", kMetarPL}, {"GR", kMetarGR}, {"GS", kMetarGS}, {"BR", kMetarBR}, {"FG", kMetarFG},
    {"FU", kMetarFU}, {"VA", kMetarVA}, {"DU", kMetarDU}, {"SA", kMetarSA}, {"HZ", kMetarHZ},
    {"PY", kMetarPY}, {"PO", kMetarPO}, {"SQ", kMetarSQ}, {"FC", kMetarFC}, {"SS", kMetarSS},
    {"DS", kMetarDS},
};
const MetarCode kWindUnits[] = {
    {"KT", kMetarKnots}, {"MPS", kMetarMetresPerSecond}, {"KPH", kMetarKph}, {"MPH", kMetarMph},
};

// Finds the `length` characters at `text` among the table's codes (exact, case-sensitive).
template <size_t N>
bool LookupCode(const MetarCode (&table)[N], const char* text, size_t length, int* code) {
  for (const MetarCode& entry : table) {
    size_t i = 0;
    while (i < length && entry.text[i] == text[i]) ++i;
    // Both tests are needed: against "SCT", the text "SC" stops with i == 2 while the entry goes
    // on, so only whole codes match.
    if (i == length && entry.text[length] == '\0') {
      *code = entry.code;
      return true;
    }
  }
  return false;
}

class MetarGroupDecoder {
 public:
  explicit MetarGroupDecoder(MetarReport& report) : m_report(report) {}

  // The length tests keep the steps apart: "27015KT" is wind, "0800" visibility, "BKN020" cloud,
  // and "+SHRA" falls through to Weather.
  void Decode(const char* group, size_t length) {
    if (Wind(group, length)) return;
    if (Visibility(group, length)) return;
    if (Cloud(group, length)) return;
    Weather(group, length);
  }

 private:
  bool Wind(const char* group, size_t length) {
    // Trace of "27015G25KT": direction 270 from the first three characters, speed 15, gust 25
    // after 'G', unit "KT". "VRB05KT" gives direction -1. Nothing is written until every part has
    // been read.
    if ((m_report.flags & kMetarHasWind) != 0 || length < 7) return false;
    int32_t direction;
    if (std::strncmp(group, "VRB", 3) == 0) {
      direction = -1;
    } else {
      uint32_t value;
      if (!ScanUnsignedText(group, 3, &value)) return false;
      direction = static_cast<int32_t>(value);
    }
    const char* p = group + 3;
    uint32_t speed;
    if (!DigitRun(&p, &speed)) return false;
    int32_t gust = -1;
    if (*p == 'G') {
      ++p;
      uint32_t value;
      if (!DigitRun(&p, &value)) return false;
      gust = static_cast<int32_t>(value);
    }
    int unit;
    // The unit must be all that is left of the group, so "15KTS" is refused.
    if (!LookupCode(kWindUnits, p, std::strlen(p), &unit)) return false;
    m_report.windUnit = unit;
    m_report.windDirection = direction;
    m_report.windSpeed = static_cast<int32_t>(speed);
    m_report.gustSpeed = gust;
    m_report.flags |= kMetarHasWind;
    return true;
  }

  static bool DigitRun(const char** cursor, uint32_t* value) {
    char digits[256];
    if (SkipCharSet(cursor, nullptr, "0-9", digits, sizeof digits) == 0) return false;
    return ScanUnsignedText(digits, 0, value);
  }

  bool Visibility(const char* group, size_t length) {
    if ((m_report.flags & kMetarHasVisibility) != 0 || length != 4) return false;
    if (!IsAllCharSet(group, nullptr, "0-9")) return false;
    uint32_t metres;
    if (!ScanUnsignedText(group, 0, &metres)) return false;
    m_report.visibility = metres >= 9999 ? -1 : static_cast<int32_t>(metres);
    m_report.flags |= kMetarHasVisibility;
    return true;
  }

  bool Cloud(const char* group, size_t length) {
    if ((m_report.flags & kMetarHasCloud) == 0 && std::strcmp(group, "CAVOK") == 0) {
      m_report.cloudCover = kMetarClear;
      m_report.flags |= kMetarHasCloud;
      return true;
    }
    if (length < 3) return false;
    const char* p = group;
    int letters = SkipCharSet(&p, nullptr, "A-Z", nullptr, 0);
    int digits = SkipCharSet(&p, nullptr, "0-9", nullptr, 0);
    // Letters may be followed by other text only after a height, so "BKN020CB" passes.
    if (*p != '\0' && digits == 0) return false;
    if (letters < 2 || letters > 3) return false;
    int cover;
    if (!LookupCode(kCloudCovers, group, static_cast<size_t>(letters), &cover)) return false;
    // The report starts at clear (0), so "FEW020 BKN080 SCT040" ends as broken.
    if (cover > m_report.cloudCover) m_report.cloudCover = cover;
    m_report.flags |= kMetarHasCloud;
    return true;
  }

  bool Weather(const char* group, size_t length) {
    if (length < 2) return false;
    int intensity = kMetarModerate;
    const char* p = group;
    if (*p == '-') {
      intensity = kMetarLight;
      ++p;
    } else if (*p == '+') {
      intensity = kMetarHeavy;
      ++p;
    } else if (p[0] == 'V' && p[1] == 'C') {
      p += 2;  // in the vicinity: counted as moderate
    }
    size_t rest = length - static_cast<size_t>(p - group);
    if (rest < 2 || rest % 2 != 0 || !IsAllCharSet(p, nullptr, "A-Z")) return false;

    int descriptor = 0;
    // Only one descriptor and the single pair after it are read, so "SHRASN" records RA only.
    if (LookupCode(kDescriptors, p, 2, &descriptor)) {
      p += 2;
      rest -= 2;
    }
    if (rest < 2) return true;  // a descriptor alone, such as "TS"
    int phenomenon;
    if (!LookupCode(kPhenomena, p, 2, &phenomenon)) return true;
    uint8_t& slot = m_report.phenomena[phenomenon];
    if (MetarPhenomenonPresent(slot)) return true;  // the first group of a phenomenon wins
    // "+TSRA" stores 1 | 10 << 3, dropping its intensity; "-DZ" stores 1 | 1 << 1.
    slot = static_cast<uint8_t>(descriptor != 0 ? (1 | descriptor << 3) : (1 | intensity << 1));
    m_report.flags |= kMetarHasWeather;
    return true;
  }

  MetarReport& m_report;
};

}  // namespace

int DecodeMetarReport(const char* text, MetarReport* report) {
  if (report == nullptr) return 1;
  std::memset(report, 0, sizeof *report);
  if (text == nullptr) return 1;

  MetarGroupDecoder decoder(*report);
  const char* cursor = text;
  char group[256];
  // In "METAR EGLL 121250Z 27015KT", METAR is passed over, EGLL gets 0, 121250Z gets 1 and 27015KT
  // is the first group decoded; groups before the first four-character one are ignored.
  int number = -1;  // groups before the station identifier are not numbered
  for (;;) {
    int run = SkipToCharSet(&cursor, nullptr, "^ \t\r\n", group, sizeof group, nullptr);
    if (run == 0) break;
    // A group longer than the buffer is cut to 255 characters.
    size_t length = run < static_cast<int>(sizeof group) ? static_cast<size_t>(run) : sizeof group - 1;
    if (number < 0) {
      if (length != 4) continue;
      number = 0;
    } else {
      ++number;
    }
    if (number >= 2) decoder.Decode(group, length);  // past the station and the time
  }
  return 1;
}
