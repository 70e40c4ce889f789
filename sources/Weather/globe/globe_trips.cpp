/*
 * Keeps the trip list as entries appended two per leg and, for each leg, an optional great-circle
 * path worked out once when the leg is added. Entry and LegPath return null for indices out of
 * range, and CTripCities reads its cities through Entry.
 */
#include "globe_trips.h"

namespace qor::globe {
namespace {

GlobeVector CityVector(const GlobeCity& city) {
  return LatLonToVector(MinutesToAngle(city.latitude), MinutesToAngle(city.longitude));
}

}  // namespace

void CGlobeTripList::Clear() {
  m_entries.clear();
  m_paths.clear();
}

void CGlobeTripList::AddLeg(const GlobeTripEntry& departure, const GlobeTripEntry& arrival) {
  m_entries.push_back(departure);
  m_entries.push_back(arrival);
  std::optional<GlobeTripPath> path;
  // A leg counts as one city only when the id and both coordinates match; no path is then kept.
  const bool sameCity = departure.city.id == arrival.city.id && departure.city.latitude == arrival.city.latitude &&
                        departure.city.longitude == arrival.city.longitude;
  if (!sameCity) {
    GlobeTripPath points{};
    int32_t angle = 0;
    // Antipodes have no single great circle; such a leg is left undrawn.
    if (GreatCirclePath(CityVector(departure.city), CityVector(arrival.city), points.data(), kTripPathPoints, angle))
      path = points;
  }
  // Pushed even when empty, so leg n's path stays at index n.
  m_paths.push_back(path);
}

const GlobeTripEntry* CGlobeTripList::Entry(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &m_entries[static_cast<size_t>(index)];
}

const GlobeTripPath* CGlobeTripList::LegPath(int leg) const {
  if (leg < 0 || leg >= LegCount() || !m_paths[static_cast<size_t>(leg)]) return nullptr;
  return &*m_paths[static_cast<size_t>(leg)];
}

CGlobeTripList& GetGlobeTripList() {
  static CGlobeTripList trips;
  return trips;
}

bool CTripCities::Get(int index, GlobeCity& city) {
  const GlobeTripEntry* entry = m_trips.Entry(index);
  if (!entry) return false;
  city = entry->city;
  return true;
}

}  // namespace qor::globe
