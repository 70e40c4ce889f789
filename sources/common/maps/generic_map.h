// Open-addressing hash table shared by every keyed collection of the suite.
//
// The table holds 2^n slots in blocks of 32; each block is one occupancy word (bit i = slot i of
// the block is used) followed by its 32 entries. A key's home slot is the top n bits of
// hash * 0x9E3779B9; collisions probe linearly. The slot order is what iteration returns, and
// several stored texts (registry values, cache indexes) are written in that order, so the hash,
// the slot formula, the probing and the growth rule must not change.
//
// Keys and values are stored by value. An entry is constructed when it is stored and destroyed
// when it is removed, so reference-counted strings are released exactly once.
#pragma once

#include <win/types.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace qor::maps {
inline constexpr DWORD kFibonacciMultiplier = 0x9E3779B9u;
inline constexpr int kMaxExponent = 24;
inline constexpr DWORD kSlotsPerBlock = 32;

inline DWORD SlotIndex(DWORD hash, int exponent) {
  return static_cast<DWORD>(hash * kFibonacciMultiplier) >> (32 - exponent);
}
}  // namespace qor::maps

template <class K, class V>
class CGenericMap {
 public:
  typedef DWORD (*HashFunc)(const K* key);
  typedef BOOL (*EqualFunc)(const K* a, const K* b);

  struct CEntry {
    K key;
    V value;
  };

  CGenericMap(HashFunc hash, EqualFunc equal, int initialExponent = 5)
      : m_hash(hash), m_equal(equal), m_initialExponent(initialExponent) {}
  virtual ~CGenericMap() { RemoveAll(); }

  CGenericMap(const CGenericMap&) = delete;
  CGenericMap& operator=(const CGenericMap&) = delete;

  BOOL Lookup(const K& key, V& value) const {
    const CEntry* entry = Find(key);
    if (!entry) return FALSE;
    value = entry->value;
    return TRUE;
  }

  // The stored value of key, or null; valid until the map next changes.
  V* LookupPtr(const K& key) {
    return const_cast<V*>(const_cast<const CGenericMap*>(this)->LookupPtr(key));
  }
  const V* LookupPtr(const K& key) const {
    const CEntry* entry = Find(key);
    return entry ? &entry->value : nullptr;
  }

  BOOL SetAt(const K& key, const V& value) {
    if (!m_hash || !m_equal) return FALSE;
    if (!m_table && !Rehash(m_initialExponent)) return FALSE;
    for (;;) {
      const DWORD mask = SlotCount() - 1;
      DWORD slot = qor::maps::SlotIndex(m_hash(&key), m_exponent);
      while (IsUsed(slot)) {
        CEntry& entry = EntryAt(slot);
        if (m_equal(&entry.key, &key)) {
          entry.value = value;
          return TRUE;
        }
        slot = (slot + 1) & mask;
      }
      if (m_count + 1 <= (SlotCount() >> 1)) {
        new (&EntryAt(slot)) CEntry{key, value};
        MarkUsed(slot);
        ++m_count;
        return TRUE;
      }
      // key or value may live in the table that the growth frees.
      CEntry pending{key, value};
      if (!Rehash(m_exponent + 1)) return FALSE;
      return SetAt(pending.key, pending.value);
    }
  }

  // Removes key when present and re-inserts the rest of its probe run, so no chain is cut.
  BOOL RemoveKey(const K& key) {
    const DWORD slot = FindSlot(key);
    if (slot == kNoSlot) return FALSE;
    const DWORD mask = SlotCount() - 1;
    ReleaseSlot(slot);
    for (DWORD next = (slot + 1) & mask; IsUsed(next); next = (next + 1) & mask) {
      CEntry moved = std::move(EntryAt(next));
      ReleaseSlot(next);
      SetAt(moved.key, moved.value);
    }
    return TRUE;
  }

  // Iteration: start with GetStartPosition() (1 when there are entries, 0 otherwise). Each call
  // returns the entry at or after slot cursor - 1 and sets the cursor one past the next used
  // slot, or to 0 after the last entry.
  DWORD GetStartPosition() const { return m_count ? 1 : 0; }

  BOOL GetNext(DWORD& cursor, K& key, V& value) const {
    const CEntry* entry = NextEntry(cursor);
    if (!entry) return FALSE;
    key = entry->key;
    value = entry->value;
    return TRUE;
  }
  // The same walk without copying; the pointers stay valid until the map next changes.
  const CEntry* NextEntry(DWORD& cursor) const {
    if (!m_table || cursor == 0) {
      cursor = 0;
      return nullptr;
    }
    DWORD slot = FirstUsedFrom(cursor - 1);
    if (slot == kNoSlot) {
      cursor = 0;
      return nullptr;
    }
    const DWORD after = FirstUsedFrom(slot + 1);
    cursor = after == kNoSlot ? 0 : after + 1;
    return &EntryAt(slot);
  }

  void RemoveAll() {
    if (m_table) {
      for (DWORD slot = FirstUsedFrom(0); slot != kNoSlot; slot = FirstUsedFrom(slot + 1))
        EntryAt(slot).~CEntry();
      std::free(m_table);
    }
    m_table = nullptr;
    m_exponent = 0;
    m_count = 0;
  }

  DWORD GetCount() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  // Table size in slots (0 before the first insertion) and its exponent.
  DWORD GetTableSize() const { return m_table ? SlotCount() : 0; }
  int GetExponent() const { return m_exponent; }
  void SetInitialExponent(int exponent) { m_initialExponent = exponent; }

  // Slot of an entry, for code that must know where a key landed (0-based), or -1.
  LONG SlotOf(const K& key) const {
    const DWORD slot = FindSlot(key);
    return slot == kNoSlot ? -1 : static_cast<LONG>(slot);
  }

  // Moves every entry into a table of 2^exponent slots, re-inserting in slot order. Fails and
  // leaves the map as it was when the exponent passes the ceiling or memory runs out.
  BOOL Rehash(int exponent) {
    if (m_table && exponent == m_exponent) return TRUE;
    if (exponent < 1 || exponent > qor::maps::kMaxExponent) return FALSE;
    if (m_count > (DWORD{1} << exponent) / 2) return FALSE;  // would not fit
    const DWORD blocks = std::max<DWORD>(1, (DWORD{1} << exponent) / qor::maps::kSlotsPerBlock);
    void* fresh = std::calloc(blocks, sizeof(Block));
    if (!fresh) return FALSE;

    Block* oldTable = m_table;
    const int oldExponent = m_exponent;
    m_table = static_cast<Block*>(fresh);
    m_exponent = exponent;
    m_count = 0;
    if (oldTable) {
      const DWORD oldSlots = DWORD{1} << oldExponent;
      for (DWORD slot = 0; slot < oldSlots; ++slot) {
        Block& block = oldTable[slot / qor::maps::kSlotsPerBlock];
        const DWORD bit = DWORD{1} << (slot % qor::maps::kSlotsPerBlock);
        if (!(block.used & bit)) continue;
        CEntry& entry = reinterpret_cast<CEntry*>(block.entries)[slot % qor::maps::kSlotsPerBlock];
        SetAt(entry.key, entry.value);
        entry.~CEntry();
      }
      std::free(oldTable);
    }
    return TRUE;
  }

 protected:
  HashFunc m_hash;
  EqualFunc m_equal;

 private:
  struct Block {
    DWORD used;
    alignas(CEntry) unsigned char entries[sizeof(CEntry) * qor::maps::kSlotsPerBlock];
  };
  static constexpr DWORD kNoSlot = 0xFFFFFFFFu;

  DWORD SlotCount() const { return DWORD{1} << m_exponent; }
  Block& BlockOf(DWORD slot) const { return m_table[slot / qor::maps::kSlotsPerBlock]; }
  static DWORD BitOf(DWORD slot) { return DWORD{1} << (slot % qor::maps::kSlotsPerBlock); }
  bool IsUsed(DWORD slot) const { return (BlockOf(slot).used & BitOf(slot)) != 0; }
  void MarkUsed(DWORD slot) { BlockOf(slot).used |= BitOf(slot); }
  CEntry& EntryAt(DWORD slot) const {
    return reinterpret_cast<CEntry*>(BlockOf(slot).entries)[slot % qor::maps::kSlotsPerBlock];
  }
  void ReleaseSlot(DWORD slot) {
    EntryAt(slot).~CEntry();
    BlockOf(slot).used &= ~BitOf(slot);
    --m_count;
  }

  DWORD FindSlot(const K& key) const {
    if (!m_table || !m_hash || !m_equal) return kNoSlot;
    const DWORD mask = SlotCount() - 1;
    DWORD slot = qor::maps::SlotIndex(m_hash(&key), m_exponent);
    while (IsUsed(slot)) {
      if (m_equal(&EntryAt(slot).key, &key)) return slot;
      slot = (slot + 1) & mask;
    }
    return kNoSlot;
  }
  const CEntry* Find(const K& key) const {
    const DWORD slot = FindSlot(key);
    return slot == kNoSlot ? nullptr : &EntryAt(slot);
  }

  // First used slot at or after `from`, skipping empty blocks by their occupancy word.
  DWORD FirstUsedFrom(DWORD from) const {
    const DWORD slots = SlotCount();
    while (from < slots) {
      const DWORD word = BlockOf(from).used >> (from % qor::maps::kSlotsPerBlock);
      if (word) return from + static_cast<DWORD>(__builtin_ctz(word));
      from = (from / qor::maps::kSlotsPerBlock + 1) * qor::maps::kSlotsPerBlock;
    }
    return kNoSlot;
  }

  int m_initialExponent;
  BYTE m_exponent = 0;
  DWORD m_count = 0;
  Block* m_table = nullptr;
};

// Removal by key for any map of this kind; true when the key was present.
template <class K, class V>
inline bool MapRemoveKey(CGenericMap<K, V>& map, const std::type_identity_t<K>& key) {
  return map.RemoveKey(key) != FALSE;
}
