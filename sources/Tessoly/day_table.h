// A city's forecast by day: ten days from the city's local today, each of four day parts (the
// hours 6p..6p+5: night, morning, day, evening) holding the merged values of the forecast items
// that fall in it. A whole-day item sits in part 0 while its day has fewer than two hourly items.
#pragma once

#include "interfaces/IWeatherData.h"

#include <array>
#include <memory>

class CQorComponent;

// Kinds of IWeatherInfo values the item shows.
enum : INT32 { TODAY_KIND_SKY = 1, TODAY_KIND_TEMPERATURE = 2 };

class CDayParts {
 public:
  CDayParts() = default;
  ~CDayParts() { Clear(); }
  CDayParts(const CDayParts&) = delete;
  CDayParts& operator=(const CDayParts&) = delete;

  // Four fresh parts dated `date`; false when the service can't make them.
  bool Create(CQorComponent& component, const SYSTEMTIME& date);
  void Clear();
  // Ignores empty items and items of another date once the day holds data.
  void Add(CQorComponent& component, IWeatherInfo* item);
  // The date of the first part that holds data; false when none does.
  bool GetDate(SYSTEMTIME& date) const;
  // The four parts merged into `target` (hour 15), night codes turned into their day forms.
  void MergeToDay(IWeatherInfo* target) const;
  IWeatherInfo* Part(int index) const { return index >= 0 && index < 4 ? m_parts[index] : nullptr; }
  int Count() const { return m_count; }
  bool HasData() const { return m_count > 0; }

 private:
  void Recount();
  IWeatherInfo* Fresh(CQorComponent& component, const SYSTEMTIME& date);

  std::array<IWeatherInfo*, 4> m_parts{};
  int m_count = 0;
};

constexpr int kDayTableDays = 10;
using DayTable = std::array<CDayParts, kDayTableDays>;

// A night condition code (17-30) turned into its day form (17-20 less 15, 21-30 less 14);
// other codes as they are.
INT32 DayFormOfCode(INT32 code);

// Whether any day of the table holds data.
bool TableHasData(const DayTable& table);

// Rebuilds the table for the city's local date from the data; true when an item fell into it.
bool BuildDayTable(CQorComponent& component, const SYSTEMTIME& localDate, DayTable& table, IWeatherData* data);

// The value of a kind read in `units`: the night (low) and day (high) values, each standing in
// for the other when only one exists. False when neither exists.
bool GetNightDayValues(IWeatherInfo* info, INT32 kind, UINT32 units, INT32& night, INT32& day);
