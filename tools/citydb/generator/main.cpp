// citydb: writes the cities database from the distribution's data.
//   citydb OUTPUT [LOCATIONS.xml ISO-CODES-FOLDER ZONEINFO-FOLDER]
// It prints how many countries, states, cities, airports and time zones the file holds.
#include "assemble.h"

#include <phonenumbers/phonenumberutil.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: citydb OUTPUT [LOCATIONS.xml ISO-CODES-FOLDER ZONEINFO-FOLDER]\n");
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const std::filesystem::path locations = argc == 5 ? argv[2] : "/usr/share/libgweather-4/Locations.xml";
  const std::filesystem::path iso = argc == 5 ? argv[3] : "/usr/share/xml/iso-codes";
  const std::filesystem::path zoneinfo = argc == 5 ? argv[4] : "/usr/share/zoneinfo";
  try {
    AssemblyInput input;
    input.locations = ReadLocations(locations);
    input.iso = ReadIsoNames(iso);
    input.zoneTab = ReadZoneTab(zoneinfo / "zone.tab");
    input.zoneinfo = zoneinfo;
    const auto* phone = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
    input.callingCode = [phone](const std::string& country) { return phone->GetCountryCodeForRegion(country); };
    const CityDbContents db = AssembleCitiesDb(input);
    if (!WriteCitiesDb(db, output)) {
      std::fprintf(stderr, "citydb: cannot write %s\n", output.c_str());
      return 1;
    }
    std::printf("citydb: %zu countries, %zu states, %zu cities, %zu airports, %zu time zones, %ju bytes\n",
                db.countries.size(), db.states.size(), db.cities.size(), db.airports.size(), db.timeZones.size(),
                static_cast<uintmax_t>(std::filesystem::file_size(output)));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "citydb: %s\n", error.what());
    return 1;
  }
}
