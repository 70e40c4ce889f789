// The trips the globe shows: a list of entries taken in pairs (where a flight leaves, where it
// lands), each entry a city with two lines of text about it, and for each leg the great circle
// between its two cities, worked out once when the leg is added. Whoever plans the trips fills
// the list; the globe screen only reads it.
#pragma once

#include "globe_cities.h"
#include "globe_math.h"

#include <array>
#include <optional>
#include <vector>

namespace qor::globe {

struct GlobeTripEntry {
  DWORD id = 0;  // the planner's own number, handed back when the entry's bubble is tapped
  CString line1, line2;
  GlobeCity city;
};

// Points of a leg's drawn path, both ends included.
constexpr int kTripPathPoints = 31;
using GlobeTripPath = std::array<GlobeVector, kTripPathPoints>;

class CGlobeTripList {
 public:
  void Clear();
  // A departure and its arrival become entries 2n and 2n + 1.
  void AddLeg(const GlobeTripEntry& departure, const GlobeTripEntry& arrival);

  int Count() const { return static_cast<int>(m_entries.size()); }
  const GlobeTripEntry* Entry(int index) const;
  int LegCount() const { return static_cast<int>(m_paths.size()); }
  // The leg's path; null when both ends are the same city (nothing to draw).
  const GlobeTripPath* LegPath(int leg) const;

 private:
  std::vector<GlobeTripEntry> m_entries;
  std::vector<std::optional<GlobeTripPath>> m_paths;
};

// The process's trip list.
CGlobeTripList& GetGlobeTripList();

// The entries' cities as a city list.
class CTripCities : public IGlobeCities {
 public:
  explicit CTripCities(const CGlobeTripList& trips) : m_trips(trips) {}
  int Count() override { return m_trips.Count(); }
  bool Get(int index, GlobeCity& city) override;

 private:
  const CGlobeTripList& m_trips;
};

}  // namespace qor::globe
