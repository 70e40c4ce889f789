// Builds a fast database file in memory: tables of fixed-size records, a pool of UTF-16
// strings, data blocks, and indexes whose order arrays are sorted with the reader's own
// comparisons, so that every binary search of the reader finds what the writer meant.
#pragma once

#include <win/types.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FastDbWriter {
 public:
  struct KeyPart {
    DWORD column;
    DWORD flags;
  };

  explicit FastDbWriter(const GUID& id) : id_(id) {}

  // Tables are numbered in the order they are added.
  DWORD AddTable(DWORD recordSize);
  // Column numbers are global, in the order they are added; the table is the writer's own note.
  DWORD AddColumn(DWORD table, DWORD offset, DWORD type);
  // An index over the given key parts (sorted, ties in stored order), or with no parts an index
  // that follows the stored order. Returns its identifier (0x10000 + number).
  DWORD AddIndex(DWORD table, std::vector<KeyPart> parts);
  DWORD AddStoredOrderIndex(DWORD table, std::vector<KeyPart> parts);
  void SetDefaultIndex(DWORD table, DWORD indexId);

  // Appends a zeroed record and returns its number within the table.
  DWORD AddRecord(DWORD table);
  DWORD RecordCount(DWORD table) const { return static_cast<DWORD>(tables_[table].records.size() / tables_[table].recordSize); }
  void SetDword(DWORD table, DWORD record, DWORD offset, DWORD value);
  // An empty text leaves the cell 0.
  void SetString(DWORD table, DWORD record, DWORD offset, std::u16string_view text);
  // Stores the bytes once in the file (4-byte aligned) and puts their offset into the cell.
  void SetBlob(DWORD table, DWORD record, DWORD offset, const void* data, DWORD size);

  std::vector<BYTE> Build() const;

 private:
  struct Table {
    DWORD recordSize;
    DWORD defaultIndex = 0;
    std::vector<BYTE> records;
  };
  struct Index {
    DWORD table;
    std::vector<KeyPart> parts;
    bool storedOrder;
  };
  struct Column {
    DWORD table, offset, type;
  };
  struct Reference {
    DWORD table, record, offset, item;
  };

  GUID id_;
  std::vector<Table> tables_;
  std::vector<Index> indexes_;
  std::vector<Column> columns_;
  std::vector<std::u16string> strings_;
  std::map<std::u16string, DWORD, std::less<>> stringNumbers_;
  std::vector<std::vector<BYTE>> blobs_;
  std::vector<Reference> stringCells_;
  std::vector<Reference> blobCells_;
};
