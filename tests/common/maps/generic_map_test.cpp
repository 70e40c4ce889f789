// The table's layout is visible in stored texts, so these tests pin slot positions and
// iteration order, not just lookups.
#include "maps/bstr_map.h"
#include "maps/scalar_map.h"
#include "maps/string_ptr_map.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

// Multiplies the key by 0x9E3779B9 in 32-bit arithmetic and keeps the top `exponent` bits. With
// exponent 5 this gives a slot from 0 to 31.
DWORD HomeSlot(DWORD key, int exponent) { return (key * 0x9E3779B9u) >> (32 - exponent); }

// Keys of 32-bit scalar maps (which hash to themselves) whose home slot is `slot`.
std::vector<DWORD> KeysWithHome(DWORD slot, int exponent, size_t count) {
  std::vector<DWORD> keys;
  // Tries keys upward from 1, so it returns the smallest matching keys in increasing order.
  for (DWORD k = 1; keys.size() < count; ++k)
    if (HomeSlot(k, exponent) == slot) keys.push_back(k);
  return keys;
}

std::vector<std::pair<DWORD, DWORD>> Walk(const CScalarMap<DWORD, DWORD>& map) {
  std::vector<std::pair<DWORD, DWORD>> entries;
  DWORD cursor = map.GetStartPosition();
  DWORD key = 0, value = 0;
  while (cursor && map.GetNext(cursor, key, value)) entries.emplace_back(key, value);
  return entries;
}

// A literal model of the table: slots in an array, linear probing, growth when an insertion
// would pass half, removal re-inserting the rest of the run.
class ModelTable {
 public:
  // Probes linearly from the home slot, wrapping with the power-of-two mask, and overwrites a key
  // already present without counting it. A new key is placed only if the count stays at or below
  // half the slots. Otherwise the table doubles and the probe starts again. At 32 slots the 17th
  // key (17 > 16) grows the table to 64.
  void Insert(DWORD key, DWORD value) {
    if (slots_.empty()) Resize(5);
    for (;;) {
      DWORD i = HomeSlot(key, exponent_);
      while (slots_[i]) {
        if (slots_[i]->first == key) {
          slots_[i]->second = value;
          return;
        }
        i = (i + 1) & (slots_.size() - 1);
      }
      if (count_ + 1 <= slots_.size() / 2) {
        slots_[i] = std::make_pair(key, value);
        ++count_;
        return;
      }
      Resize(exponent_ + 1);
    }
  }
  // After clearing the slot, each later entry of the same run is lifted out and inserted again, so
  // no key is left behind a gap where its probe would stop. The count drops before each
  // re-insertion, so re-insertion never causes growth.
  void Remove(DWORD key) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    DWORD i = HomeSlot(key, exponent_);
    while (slots_[i] && slots_[i]->first != key) i = (i + 1) & mask;
    if (!slots_[i]) return;
    slots_[i].reset();
    --count_;
    for (size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
      auto moved = *slots_[j];
      slots_[j].reset();
      --count_;
      Insert(moved.first, moved.second);
    }
  }
  std::vector<std::pair<DWORD, DWORD>> Order() const {
    std::vector<std::pair<DWORD, DWORD>> out;
    for (const auto& s : slots_)
      if (s) out.push_back(*s);
    return out;
  }

 private:
  // Rebuilds from the old slots in slot order, with the count starting again from zero as Insert
  // adds the entries back.
  void Resize(int exponent) {
    auto old = std::move(slots_);
    slots_.assign(size_t{1} << exponent, std::nullopt);
    exponent_ = exponent;
    count_ = 0;
    for (const auto& s : old)
      if (s) Insert(s->first, s->second);
  }
  std::vector<std::optional<std::pair<DWORD, DWORD>>> slots_;
  int exponent_ = 0;
  size_t count_ = 0;
};

TEST(GenericMap, FirstInsertionAllocates32SlotsAndThe17thKeyDoubles) {
  CScalarMap<DWORD, DWORD> map;
  EXPECT_EQ(map.GetTableSize(), 0u);
  DWORD value = 0;
  EXPECT_FALSE(map.Lookup(1, value));
  EXPECT_EQ(map.GetStartPosition(), 0u);

  for (DWORD k = 1; k <= 16; ++k) ASSERT_TRUE(map.SetAt(k, k * 10));
  EXPECT_EQ(map.GetTableSize(), 32u);
  // Replacing an existing key neither counts nor grows.
  ASSERT_TRUE(map.SetAt(16, 7));
  EXPECT_EQ(map.GetCount(), 16u);
  EXPECT_EQ(map.GetTableSize(), 32u);

  // The 17th distinct key would pass half of 32, so the table doubles to 64. Every earlier value,
  // including the replaced 7, must survive the move.
  ASSERT_TRUE(map.SetAt(17, 170));
  EXPECT_EQ(map.GetTableSize(), 64u);
  EXPECT_EQ(map.GetCount(), 17u);
  for (DWORD k = 1; k <= 17; ++k) {
    ASSERT_TRUE(map.Lookup(k, value)) << k;
    EXPECT_EQ(value, k == 16 ? 7u : k * 10);
  }
}

TEST(GenericMap, EntriesSitAtTheirFibonacciSlotAndIterateInSlotOrder) {
  CScalarMap<DWORD, DWORD> map;
  const std::vector<DWORD> keys = {3, 1000, 77, 123456, 9};
  for (DWORD k : keys) map.SetAt(k, k);
  std::map<DWORD, DWORD> bySlot;  // home slots of these keys don't collide at 32 slots
  for (DWORD k : keys) bySlot[HomeSlot(k, 5)] = k;
  ASSERT_EQ(bySlot.size(), keys.size());
  std::vector<std::pair<DWORD, DWORD>> expected;
  for (auto [slot, k] : bySlot) {
    EXPECT_EQ(map.SlotOf(k), static_cast<LONG>(slot));
    expected.emplace_back(k, k);
  }
  // With no collisions each key sits at its home slot, so iteration must follow the ascending slot
  // order kept in bySlot.
  EXPECT_EQ(Walk(map), expected);
}

TEST(GenericMap, CursorPointsOnePastTheNextUsedSlot) {
  CScalarMap<DWORD, DWORD> map;
  const auto a = KeysWithHome(2, 5, 1)[0];
  const auto b = KeysWithHome(20, 5, 1)[0];
  map.SetAt(a, 1);
  map.SetAt(b, 2);
  DWORD cursor = map.GetStartPosition();
  DWORD key = 0, value = 0;
  ASSERT_TRUE(map.GetNext(cursor, key, value));
  EXPECT_EQ(key, a);
  // a's home is slot 2 and b's is slot 20. After reading a, the cursor is one past b's slot. After
  // reading b it is 0, because no used slot follows.
  EXPECT_EQ(cursor, 21u);
  ASSERT_TRUE(map.GetNext(cursor, key, value));
  EXPECT_EQ(key, b);
  EXPECT_EQ(cursor, 0u);
  EXPECT_FALSE(map.GetNext(cursor, key, value));
}

TEST(GenericMap, RemovingFromTheMiddleOfAClusterKeepsEveryOtherKeyFindable) {
  CScalarMap<DWORD, DWORD> map;
  // Five keys share home slot 30 of 32, so the run wraps past the end of the table; a key
  // whose home is slot 0 is pushed behind them.
  auto cluster = KeysWithHome(30, 5, 5);
  const DWORD zeroHome = KeysWithHome(0, 5, 1)[0];
  for (DWORD k : cluster) map.SetAt(k, k + 1);
  map.SetAt(zeroHome, 99);
  // The five keys fill slots 30, 31, 0, 1 and 2, so the key whose home is slot 0 goes to 3.
  EXPECT_EQ(map.SlotOf(cluster[4]), 2);
  EXPECT_EQ(map.SlotOf(zeroHome), 3);

  // Removing cluster[1] from slot 31 re-inserts the rest of the run: cluster[2] moves to 31,
  // cluster[3] to 0, cluster[4] to 1 and the slot-0 key to 2. A second removal finds nothing,
  // which leaves 5 of the 6 keys.
  EXPECT_TRUE(MapRemoveKey(map, cluster[1]));
  EXPECT_FALSE(MapRemoveKey(map, cluster[1]));
  EXPECT_EQ(map.GetCount(), 5u);
  DWORD value = 0;
  for (size_t i = 0; i < cluster.size(); ++i) {
    if (i == 1) continue;
    ASSERT_TRUE(map.Lookup(cluster[i], value)) << i;
    EXPECT_EQ(value, cluster[i] + 1);
  }
  ASSERT_TRUE(map.Lookup(zeroHome, value));
  // The run closed up: the slot-0 key moved back one, the wrapped tail too.
  EXPECT_EQ(map.SlotOf(cluster[0]), 30);
  EXPECT_EQ(map.SlotOf(cluster[2]), 31);
  EXPECT_EQ(map.SlotOf(cluster[3]), 0);
  EXPECT_EQ(map.SlotOf(cluster[4]), 1);
  EXPECT_EQ(map.SlotOf(zeroHome), 2);
}

TEST(GenericMap, FollowsTheModelThroughInsertionsRemovalsAndGrowth) {
  // The fixed seed keeps the 4000 steps the same on every run. Keys come from 0 to 299, and about
  // one step in three removes a key, sometimes one that is absent.
  std::mt19937 random(12345);
  CScalarMap<DWORD, DWORD> map;
  ModelTable model;
  for (int step = 0; step < 4000; ++step) {
    const DWORD key = random() % 300;
    if (random() % 3 == 0) {
      map.RemoveKey(key);
      model.Remove(key);
    } else {
      ASSERT_TRUE(map.SetAt(key, static_cast<DWORD>(step)));
      model.Insert(key, static_cast<DWORD>(step));
    }
    if (step % 97 == 0) {
      ASSERT_EQ(Walk(map), model.Order()) << "step " << step;
    }
  }
  EXPECT_EQ(Walk(map), model.Order());
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_EQ(map.GetTableSize(), 0u);
  EXPECT_TRUE(Walk(map).empty());
}

TEST(GenericMap, StopsGrowingAtTwoToThe24Slots) {
  CScalarMap<DWORD, BYTE> map;
  // Rehash(24) sets up 2^24 slots in advance, so 2^23 keys fill exactly half.
  ASSERT_TRUE(map.Rehash(24));
  const DWORD half = DWORD{1} << 23;
  for (DWORD k = 0; k < half; ++k) ASSERT_TRUE(map.SetAt(k, 1));
  // One more new key would need 2^25 slots, past the limit, so SetAt fails and the key stays
  // absent. Replacing an existing key still works.
  EXPECT_FALSE(map.SetAt(half, 1));
  EXPECT_EQ(map.GetCount(), half);
  EXPECT_EQ(map.GetTableSize(), DWORD{1} << 24);
  BYTE value = 0;
  EXPECT_TRUE(map.Lookup(half - 1, value));
  EXPECT_FALSE(map.Lookup(half, value));
  EXPECT_TRUE(map.SetAt(5, 2)) << "replacing still works at the ceiling";
}

// Each character turns h into h * 5 + c * 37, starting from 0, so "ab" gives 97 * 37 * 5 + 98 *
// 37. Null and empty both give 0. With FALSE, upper-case ASCII letters fold to lower case first.
TEST(GenericMap, HashesFollowTheTimesFivePlusTimes37Recurrence) {
  using qor::maps::HashString;
  using qor::maps::HashWideString;
  EXPECT_EQ(HashWideString(nullptr, TRUE), 0u);
  EXPECT_EQ(HashWideString(u"", TRUE), 0u);
  EXPECT_EQ(HashWideString(u"a", TRUE), 97u * 37);
  EXPECT_EQ(HashWideString(u"ab", TRUE), 97u * 37 * 5 + 98u * 37);
  EXPECT_EQ(HashWideString(u"AB", FALSE), HashWideString(u"ab", TRUE));
  EXPECT_NE(HashWideString(u"AB", TRUE), HashWideString(u"ab", TRUE));
  // Only ASCII letters fold.
  EXPECT_EQ(HashWideString(u"\u00C9", FALSE), 0xC9u * 37);
  EXPECT_EQ(HashString("ab", TRUE), 97u * 37 * 5 + 98u * 37);
  // Bytes from 0x80 count as negative characters.
  EXPECT_EQ(HashString("\xE9", TRUE), static_cast<DWORD>(-23 * 37));
  // The byte 0x80 counts as -128, so the sum is 120 * 37 * 5 - 128 * 37.
  EXPECT_EQ(HashString("x\x80", FALSE), static_cast<DWORD>(120 * 37 * 5 - 128 * 37));
}

TEST(StringPtrMap, CaseInsensitiveKeysFindTheSameEntry) {
  // FALSE makes keys match without regard to case, so all three spellings are one entry and the
  // last SetAt replaces the value.
  CStringPtrMap<char, DWORD> names(FALSE);
  char stored[] = "skin/main.xml";
  ASSERT_TRUE(names.SetAt(stored, 7));
  DWORD value = 0;
  EXPECT_TRUE(names.Lookup("Skin/Main.XML", value));
  EXPECT_EQ(value, 7u);
  names.SetAt("SKIN/MAIN.XML", 8);
  EXPECT_EQ(names.GetCount(), 1u);

  CStringPtrMap<char, DWORD> exact(TRUE);
  exact.SetAt("Skin", 1);
  EXPECT_FALSE(exact.Lookup("skin", value));

  // The 10 sets the table at 2^10 = 1024 slots from the start. A null key is never found.
  CStringPtrMap<WCHAR, const WCHAR*> wide(FALSE, 10);
  wide.SetAt(u"Hello", u"Bonjour");
  const WCHAR* translation = nullptr;
  EXPECT_TRUE(wide.Lookup(u"HELLO", translation));
  EXPECT_EQ(wide.GetTableSize(), 1024u);
  EXPECT_FALSE(wide.Lookup(nullptr, translation));
}

// A null key and an empty string are one key, so the second SetAt replaces the first. Unlike the
// case-insensitive pointer map above, "Name" and "name" stay two keys.
TEST(BSTRMap, NullAndEmptyKeysAreOneKeyAndCaseMatters) {
  CBSTRMap map;
  WCHAR empty[] = u"";
  WCHAR upper[] = u"Name";
  WCHAR lower[] = u"name";
  map.SetAt(nullptr, upper);
  map.SetAt(empty, lower);
  EXPECT_EQ(map.GetCount(), 1u);
  map.SetAt(upper, upper);
  map.SetAt(lower, lower);
  EXPECT_EQ(map.GetCount(), 3u);
}

}  // namespace
