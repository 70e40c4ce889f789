/*
 * Reads the compiled geocoding tables into per-calling-code lists of places. Each description is
 * split on slashes into parts, and a trailing two-letter region after a comma is peeled off.
 * Calling codes whose data has many prefixes per distinct name are then dropped. The constructor
 * indexes the kept places by folded name and by prefix, storing pointers to the elements of
 * places_. Find and OtherNames answer only from those indexes and places_.
 */
#include "area_codes.h"

#include "plain_name.h"
#include "utf16.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

// The geocoding data compiled into libgeocoding: per "<calling code>_<language>" pair a sorted
// list of number prefixes (calling code first) and the place each is named after.
namespace i18n::phonenumbers {
struct PrefixDescriptions {
  const int32_t* prefixes;
  const int prefixes_size;
  const char** descriptions;
  const int32_t* possible_lengths;
  const int possible_lengths_size;
};
const char** get_prefix_language_code_pairs();
int get_prefix_language_code_pairs_size();
const PrefixDescriptions* get_prefix_descriptions(int index);
}  // namespace i18n::phonenumbers

namespace {

constexpr int kNorthAmerica = 1;

// Strips spaces only, not tabs; " Boise " gives "Boise", and an all-space or empty text gives "".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Only exactly two upper-case letters pass: "ID" does, while "Idaho" or "D.C." do not, so such a
// tail stays part of the name.
bool RegionCode(const std::string& text) {
  return text.size() == 2 && std::isupper(static_cast<unsigned char>(text[0])) && std::isupper(static_cast<unsigned char>(text[1]));
}

}  // namespace

AreaCodes AreaCodes::FromGeocodingData() {
  namespace pn = i18n::phonenumbers;
  std::map<int, std::vector<Place>> places;
  const char** pairs = pn::get_prefix_language_code_pairs();
  for (int i = 0; i < pn::get_prefix_language_code_pairs_size(); ++i) {
    // atoi reads the leading digits of the "<calling code>_<language>" pair, so "49_de" gives 49;
    // code is its canonical spelling for prefix matching.
    const int callingCode = std::atoi(pairs[i]);
    const std::string code = std::to_string(callingCode);
    const pn::PrefixDescriptions* list = pn::get_prefix_descriptions(i);
    if (callingCode <= 0 || !list) continue;
    for (int k = 0; k < list->prefixes_size; ++k) {
      const std::string prefix = std::to_string(list->prefixes[k]);
      // The prefix must start with the calling code and add digits: 4930 under 49 keeps "30",
      // while a bare 49 is skipped.
      if (prefix.size() <= code.size() || prefix.compare(0, code.size(), code) != 0) continue;
      // "Bienne/Neuchâtel/Soleure/Jura", "Boise, ID"
      const std::string description = list->descriptions[k];
      const std::string language = std::strchr(pairs[i], '_') ? std::strchr(pairs[i], '_') + 1 : "";
      // One more part than slashes: "Bienne/Neuchâtel/Soleure/Jura" gives 4 parts, numbered 0 to 3
      // below.
      const int parts = static_cast<int>(std::count(description.begin(), description.end(), '/')) + 1;
      size_t at = 0;
      for (int part = 0; part < parts; ++part) {
        size_t end = description.find('/', at);
        if (end == std::string::npos) end = description.size();
        std::string name = Trim(description.substr(at, end - at)), region;
        const size_t comma = name.rfind(',');
        // "Boise, ID" becomes name "Boise" with region "ID"; rfind means only the last comma is
        // tested.
        if (comma != std::string::npos && RegionCode(Trim(name.substr(comma + 1)))) {
          region = Trim(name.substr(comma + 1));
          name = Trim(name.substr(0, comma));
        }
        const std::u16string text = Utf16(name);
        const std::u16string folded = FoldedName(text);
        // Names that fold to nothing are dropped; the stored prefix no longer carries the calling
        // code.
        if (!folded.empty()) places[callingCode].push_back({folded, region, prefix.substr(code.size()), text, language, part, parts});
        at = end + 1;
      }
    }
  }
  std::vector<int> exchangeLevel;
  for (auto it = places.begin(); it != places.end();) {
    std::set<std::u16string> names;
    for (const Place& place : it->second) names.insert(place.folded);
    // With kExchangesPerPlace 3, a code with 100 prefixes but 20 distinct names (100 > 60) is set
    // aside; the North American plan is kept whatever its ratio.
    if (it->first != kNorthAmerica && it->second.size() > kExchangesPerPlace * names.size()) {
      exchangeLevel.push_back(it->first);
      it = places.erase(it);
    } else {
      ++it;
    }
  }
  AreaCodes codes(std::move(places));
  codes.exchangeLevel_ = std::move(exchangeLevel);
  return codes;
}

AreaCodes::AreaCodes(std::map<int, std::vector<Place>> places) : places_(std::move(places)) {
  for (const auto& [code, list] : places_)
    for (const Place& place : list) {
      // These pointers refer to elements of places_, whose vectors are not touched after this
      // loop.
      byName_[code][place.folded].push_back(&place);
      byPrefix_[code][place.prefix].push_back(&place);
    }
}

std::vector<std::u16string> AreaCodes::OtherNames(int callingCode, const std::u16string& name, const std::string& areaCode) const {
  std::vector<std::u16string> names;
  const auto country = byName_.find(callingCode);
  const std::u16string folded = FoldedName(name);
  if (country == byName_.end() || folded.empty() || areaCode.empty()) return names;
  const auto found = country->second.find(folded);
  if (found == country->second.end()) return names;
  // Seeding with the asked name keeps it, and any name already given, out of the result.
  std::set<std::u16string> seen{folded};
  for (const Place* place : found->second) {
    // Only prefixes beginning with areaCode count, so "221" matches "221" and "2213".
    if (place->prefix.compare(0, areaCode.size(), areaCode) != 0) continue;
    // Same prefix, other language and the same slot of a description with the same part count, so
    // part 0 of 4 pairs only with part 0 of 4.
    for (const Place* other : byPrefix_.at(callingCode).at(place->prefix))
      if (other->language != place->language && other->part == place->part && other->parts == place->parts &&
          seen.insert(other->folded).second)
        names.push_back(other->name);
  }
  return names;
}

std::string AreaCodes::Find(int callingCode, const std::u16string& name, const std::string& region) const {
  const auto country = byName_.find(callingCode);
  if (country == byName_.end()) return "";
  const std::u16string folded = FoldedName(name);
  if (folded.empty()) return "";
  const auto found = country->second.find(folded);
  if (found == country->second.end()) return "";
  std::vector<std::string> prefixes;
  for (const Place* place : found->second)
    if (place->region.empty() || place->region == region) prefixes.push_back(place->prefix);
  if (prefixes.empty()) return "";
  // Votes on the first three digits: prefixes 208362, 208363 and 509 give "208". Ties go to the
  // smallest code, since the map iterates in ascending order and only a strictly larger count
  // replaces best. If every prefix is shorter than three digits, the result is "".
  if (callingCode == kNorthAmerica) {
    std::map<std::string, int> votes;
    for (const std::string& prefix : prefixes)
      if (prefix.size() >= 3) ++votes[prefix.substr(0, 3)];
    std::string best;
    int most = 0;
    for (const auto& [areaCode, count] : votes)
      if (count > most) best = areaCode, most = count;
    return best;
  }
  // The shortest prefixes; when there are several (Vienna's 12 to 19), their common beginning
  // if no other place's prefix begins with it (Vienna: 1), else the smallest (Zurich: 43 of 43
  // and 44, since Lucerne's 41 begins with 4 too).
  size_t shortest = prefixes[0].size();
  for (const std::string& prefix : prefixes) shortest = std::min(shortest, prefix.size());
  std::vector<std::string> candidates;
  for (const std::string& prefix : prefixes)
    if (prefix.size() == shortest) candidates.push_back(prefix);
  std::sort(candidates.begin(), candidates.end());
  std::string common = candidates.front();
  for (const std::string& prefix : candidates) {
    size_t n = 0;
    while (n < common.size() && n < prefix.size() && common[n] == prefix[n]) ++n;
    common.resize(n);
  }
  // The common beginning is shorter than the candidates only when they differ; a single candidate
  // is returned as it is.
  if (!common.empty() && common.size() < shortest) {
    // Alone: every prefix that begins with it is one of this place's (in any language).
    const std::set<std::string> own(prefixes.begin(), prefixes.end());
    const auto& all = places_.at(callingCode);
    const bool alone = std::none_of(all.begin(), all.end(), [&](const Place& place) {
      return place.prefix.compare(0, common.size(), common) == 0 && !own.count(place.prefix);
    });
    if (alone) return common;
  }
  // After sorting, this is the smallest candidate of the shortest length.
  return candidates.front();
}

std::vector<int> AreaCodes::CallingCodes() const {
  std::vector<int> codes;
  // Lists may be empty when the constructor is handed them directly, so only non-empty ones are
  // counted.
  for (const auto& [code, list] : places_)
    if (!list.empty()) codes.push_back(code);
  return codes;
}
