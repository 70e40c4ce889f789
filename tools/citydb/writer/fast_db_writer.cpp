/*
 * Collects tables, columns, indexes, records, pooled strings and blobs in memory, and lays them
 * out as one image only in Build. The string and blob setters write 0 into the cell and record a
 * Reference; Build patches in the real file offsets once the pool and blobs have their places.
 * Order arrays for sorted indexes are computed last. A CFastDB is attached to the nearly finished
 * image and records are compared as the reader compares them. Every offset in the image has to fit
 * in 32 bits.
 */
#include "fast_db_writer.h"

#include "citydb/fast_db.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace {

// Writes four bytes in host byte order at a byte offset; the caller makes sure at + 4 does not
// pass the end.
void Put(std::vector<BYTE>& out, size_t at, DWORD value) { std::memcpy(out.data() + at, &value, 4); }

void Align(std::vector<BYTE>& out, size_t to) {
  while (out.size() % to) out.push_back(0);
}

// Every offset stored in the image goes through here, so an image past 0xFFFFFFFF bytes fails with
// length_error instead of wrapping.
DWORD Offset(size_t value) {
  if (value > 0xFFFFFFFFu) throw std::length_error("database larger than 4 GiB");
  return static_cast<DWORD>(value);
}

}  // namespace

DWORD FastDbWriter::AddTable(DWORD recordSize) {
  // A multiple of 4 keeps every record 4-aligned, since each table's data starts 4-aligned. Zero
  // is also refused because RecordCount divides by the record size.
  if (recordSize == 0 || recordSize % 4) throw std::invalid_argument("record size must be a multiple of 4");
  tables_.push_back(Table{recordSize, 0, {}});
  return static_cast<DWORD>(tables_.size() - 1);
}

DWORD FastDbWriter::AddColumn(DWORD table, DWORD offset, DWORD type) {
  // The four-byte cell has to lie inside the record: with a record size of 16, offsets 0 to 12
  // pass and 13 fails.
  if (table >= tables_.size() || offset + 4 > tables_[table].recordSize) throw std::out_of_range("column outside the record");
  columns_.push_back(Column{table, offset, type});
  return static_cast<DWORD>(columns_.size() - 1);
}

// Each key part must name an already declared column of the same table. An empty list passes the
// check.
DWORD FastDbWriter::AddIndex(DWORD table, std::vector<KeyPart> parts) {
  for (const KeyPart& part : parts)
    if (part.column >= columns_.size() || columns_[part.column].table != table)
      throw std::out_of_range("key column of another table");
  indexes_.push_back(Index{table, std::move(parts), false});
  return FDB_INDEX_ID(static_cast<DWORD>(indexes_.size() - 1));
}

DWORD FastDbWriter::AddStoredOrderIndex(DWORD table, std::vector<KeyPart> parts) {
  const DWORD id = AddIndex(table, std::move(parts));
  // back() is the index AddIndex just appended; the flag makes Build skip its order array.
  indexes_.back().storedOrder = true;
  return id;
}

void FastDbWriter::SetDefaultIndex(DWORD table, DWORD indexId) { tables_.at(table).defaultIndex = indexId; }

DWORD FastDbWriter::AddRecord(DWORD table) {
  Table& t = tables_.at(table);
  // Grows the byte buffer by one zeroed record, so the new record's number is the count minus one.
  t.records.resize(t.records.size() + t.recordSize);
  return RecordCount(table) - 1;
}

void FastDbWriter::SetDword(DWORD table, DWORD record, DWORD offset, DWORD value) {
  Table& t = tables_.at(table);
  // A bad table number throws from tables_.at before the record and offset checks run.
  if (record >= RecordCount(table) || offset + 4 > t.recordSize) throw std::out_of_range("cell outside the table");
  Put(t.records, static_cast<size_t>(record) * t.recordSize + offset, value);
}

void FastDbWriter::SetString(DWORD table, DWORD record, DWORD offset, std::u16string_view text) {
  // The cell is zeroed first, so an empty text gets no pool entry and no Reference, and stays 0.
  SetDword(table, record, offset, 0);
  if (text.empty()) return;
  // std::less<> lets the map be searched with the string_view without building a string. Equal
  // texts share one pool number and one stored copy.
  auto found = stringNumbers_.find(text);
  DWORD number;
  if (found != stringNumbers_.end()) {
    number = found->second;
  } else {
    number = static_cast<DWORD>(strings_.size());
    strings_.emplace_back(text);
    stringNumbers_.emplace(strings_.back(), number);
  }
  // Remembers which cell holds pool entry `number`, so Build can overwrite the 0 with that
  // string's file offset.
  stringCells_.push_back(Reference{table, record, offset, number});
}

void FastDbWriter::SetBlob(DWORD table, DWORD record, DWORD offset, const void* data, DWORD size) {
  SetDword(table, record, offset, 0);
  const auto* bytes = static_cast<const BYTE*>(data);
  // Each call appends its own copy of the bytes; identical blocks are not merged.
  blobs_.emplace_back(bytes, bytes + size);
  blobCells_.push_back(Reference{table, record, offset, static_cast<DWORD>(blobs_.size() - 1)});
}

std::vector<BYTE> FastDbWriter::Build() const {
  DWORD keyParts = 0;
  for (const Index& index : indexes_) keyParts += static_cast<DWORD>(index.parts.size());
  // The descriptor area is zero-filled up front. Fields not written later, such as the first word
  // of each key part, read as 0. Example: 2 tables, 3 columns and 1 index of 2 parts take
  // FASTDB_HEADER_SIZE + 32 + 16 + 24 + 24 bytes.
  std::vector<BYTE> out(FASTDB_HEADER_SIZE + 16 * tables_.size() + 16 * indexes_.size() + 8 * columns_.size() +
                        12 * static_cast<size_t>(keyParts));
  Put(out, FASTDB_HEADER_MAGIC, FASTDB_MAGIC);
  Put(out, FASTDB_HEADER_VERSION, FASTDB_VERSION);
  std::memcpy(out.data() + FASTDB_HEADER_GUID, &id_, sizeof(GUID));
  Put(out, FASTDB_HEADER_TABLES, static_cast<DWORD>(tables_.size()));
  Put(out, FASTDB_HEADER_INDEXES, static_cast<DWORD>(indexes_.size()));
  Put(out, FASTDB_HEADER_COLUMNS, static_cast<DWORD>(columns_.size()));
  // The four descriptor areas follow one another with no padding.
  const size_t tableArea = FASTDB_HEADER_SIZE;
  const size_t indexArea = tableArea + 16 * tables_.size();
  const size_t columnArea = indexArea + 16 * indexes_.size();
  const size_t keyPartArea = columnArea + 8 * columns_.size();

  // Records, then the strings and blocks they point at.
  std::vector<size_t> dataOffsets;
  // Table data starts 4-aligned. A table with no records still gets an offset, equal to the
  // current end.
  for (const Table& table : tables_) {
    Align(out, 4);
    dataOffsets.push_back(out.size());
    out.insert(out.end(), table.records.begin(), table.records.end());
  }
  std::vector<DWORD> stringOffsets;
  // Strings are 2-aligned, and each is followed by a zero UTF-16 unit from the resize: "Oslo"
  // takes 10 bytes. strings_ is in pool-number order, so stringOffsets is indexed by the
  // Reference's item.
  for (const std::u16string& text : strings_) {
    Align(out, 2);
    stringOffsets.push_back(Offset(out.size()));
    const size_t at = out.size();
    out.resize(at + (text.size() + 1) * 2);
    std::memcpy(out.data() + at, text.data(), text.size() * 2);
  }
  std::vector<DWORD> blobOffsets;
  // Blobs start 4-aligned; the last one may end unaligned until the next Align.
  for (const std::vector<BYTE>& blob : blobs_) {
    Align(out, 4);
    blobOffsets.push_back(Offset(out.size()));
    out.insert(out.end(), blob.begin(), blob.end());
  }
  // Cell position is table data offset + record × record size + cell offset: record 3 of a 24-byte
  // table with offset 8 lies 80 bytes into the table's data.
  for (const Reference& cell : stringCells_)
    Put(out, dataOffsets[cell.table] + static_cast<size_t>(cell.record) * tables_[cell.table].recordSize + cell.offset,
        stringOffsets[cell.item]);
  for (const Reference& cell : blobCells_)
    Put(out, dataOffsets[cell.table] + static_cast<size_t>(cell.record) * tables_[cell.table].recordSize + cell.offset,
        blobOffsets[cell.item]);

  // Descriptors.
  for (size_t t = 0; t < tables_.size(); ++t) {
    // Table descriptor: data offset, record size, record count, default index.
    const size_t at = tableArea + 16 * t;
    Put(out, at, Offset(dataOffsets[t]));
    Put(out, at + 4, tables_[t].recordSize);
    Put(out, at + 8, RecordCount(static_cast<DWORD>(t)));
    Put(out, at + 12, tables_[t].defaultIndex);
  }
  for (size_t c = 0; c < columns_.size(); ++c) {
    // Only the offset and type are written; the table a column belongs to stays in the writer.
    Put(out, columnArea + 8 * c, columns_[c].offset);
    Put(out, columnArea + 8 * c + 4, columns_[c].type);
  }
  // `part` numbers key parts consecutively across all indexes, so each index descriptor records
  // where its parts begin. The first word of each index descriptor stays 0 until its order array
  // is written below.
  DWORD part = 0;
  std::vector<size_t> orderOffsets(indexes_.size(), 0);
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const Index& index = indexes_[i];
    const size_t at = indexArea + 16 * i;
    Put(out, at + 4, index.table);
    Put(out, at + 8, part);
    Put(out, at + 12, static_cast<DWORD>(index.parts.size()));
    for (const KeyPart& keyPart : index.parts) {
      Put(out, keyPartArea + 12 * part + 4, keyPart.column);
      Put(out, keyPartArea + 12 * part + 8, keyPart.flags);
      ++part;
    }
  }

  // Order arrays, sorted on the finished image with the reader's comparisons.
  for (size_t i = 0; i < indexes_.size(); ++i) {
    const Index& index = indexes_[i];
    // Stored-order indexes keep an order-array offset of 0.
    if (index.storedOrder) continue;
    const Table& table = tables_[index.table];
    const DWORD count = RecordCount(index.table);
    std::vector<DWORD> order(count);
    // Order entries are absolute byte offsets of the records within the image, not record numbers.
    for (DWORD r = 0; r < count; ++r) order[r] = Offset(dataOffsets[index.table] + static_cast<size_t>(r) * table.recordSize);
    CFastDB view;
    // The view is attached on every pass because the resize after each sort can move `out`'s
    // buffer. String cells are already patched, so GetString resolves the real texts.
    if (!view.Attach(out.data(), Offset(out.size()), &id_)) throw std::logic_error("written database does not attach");
    auto less = [&](DWORD a, DWORD b) {
      for (const KeyPart& keyPart : index.parts) {
        const Column& column = columns_[keyPart.column];
        const DWORD x = FdbReadDword(out.data() + a + column.offset), y = FdbReadDword(out.data() + b + column.offset);
        int r;
        // INT and UINT differ for the same bits: 0xFFFFFFFF is -1 and sorts before 1 as INT, but
        // after it as UINT. Any other type is compared as pooled text with the key part's flags.
        if (column.type == FDB_TYPE_INT)
          r = (static_cast<LONG>(x) > static_cast<LONG>(y)) - (static_cast<LONG>(x) < static_cast<LONG>(y));
        else if (column.type == FDB_TYPE_UINT)
          r = (x > y) - (x < y);
        else
          r = FastDbCompareText(view.GetString(x), view.GetString(y), keyPart.flags);
        // The first key part that differs decides the order. Records equal on every part compare
        // false, so stable_sort leaves ties in stored order.
        if (r != 0) return r < 0;
      }
      return false;
    };
    std::stable_sort(order.begin(), order.end(), less);
    // The array is 4-aligned and its offset goes into the first word of the index descriptor. With
    // no records, nothing is copied but the offset is still set, to the current end.
    Align(out, 4);
    orderOffsets[i] = out.size();
    const size_t at = out.size();
    out.resize(at + 4 * static_cast<size_t>(count));
    if (count) std::memcpy(out.data() + at, order.data(), 4 * static_cast<size_t>(count));
    Put(out, indexArea + 16 * i, Offset(at));
  }
  // The finished image size is always a multiple of 4.
  Align(out, 4);
  return out;
}
