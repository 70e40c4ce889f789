// Area codes from the telephone-number geocoding data: for each country calling code, the places
// that number prefixes are named after ("Berlin" for +49 30, "Boise, ID" for +1 208 362).
#pragma once

#include <map>
#include <string>
#include <vector>

class AreaCodes {
 public:
  struct Place {
    std::u16string folded;  // the place name in lower-case plain letters
    std::string region;     // the two-letter region after a comma ("ID" in "Boise, ID"), or ""
    std::string prefix;     // the digits after the calling code
    std::u16string name;    // the place name as the data writes it
    std::string language;   // of the description it comes from ("en", "de")
    int part = 0, parts = 1;  // its place in a description of several ("Bienne/Neuchatel/...")
  };

  // Every prefix of the geocoding data, in all its languages, except those of calling codes
  // whose data names exchanges rather than areas (more than kExchangesPerPlace prefixes per
  // place on average), where the place's prefixes are no area code; the North American plan,
  // whose data names exchanges after a fixed three-digit area code, is kept.
  static AreaCodes FromGeocodingData();
  static constexpr double kExchangesPerPlace = 3;
  // The calling codes left out for naming exchanges.
  const std::vector<int>& ExchangeLevel() const { return exchangeLevel_; }
  explicit AreaCodes(std::map<int, std::vector<Place>> places);

  // The area code of a place named `name` in a country of calling code `callingCode`, whose
  // region is `region` (its state's postal code or the region code of the data, may be ""):
  // the shortest prefix named after it (the smallest of equal length); for the North American
  // plan the three-digit area code that most of its prefixes begin with. "" when the data names
  // no prefix after it.
  std::string Find(int callingCode, const std::u16string& name, const std::string& region) const;

  // The names the data gives the same place in its other languages ("Cologne" for "Köln", "München"
  // for "Munich"): the descriptions of the same part of the same prefixes, among the prefixes
  // named after `name` that begin with `areaCode`.
  std::vector<std::u16string> OtherNames(int callingCode, const std::u16string& name, const std::string& areaCode) const;

  // Calling codes with at least one named place.
  std::vector<int> CallingCodes() const;

 private:
  std::map<int, std::map<std::u16string, std::vector<const Place*>>> byName_;
  std::map<int, std::map<std::string, std::vector<const Place*>>> byPrefix_;
  std::map<int, std::vector<Place>> places_;
  std::vector<int> exchangeLevel_;
};
