// The text of "index.dat": one line per record, fields separated by '|' in the order number,
// created date, created time, last-used date, last-used time, size, group, extra (unsigned
// decimal), then the name. Lines end with CR LF; the file is UTF-16LE behind a byte-order mark.
#pragma once

#include "filecache/cache_file_rec.h"

#include <cstddef>
#include <vector>

// The records of every valid line, in the order of the text. A line is valid when its eight
// number fields, trimmed of blanks, tabs, CR and LF, are each 1 to 19 decimal digits whose value
// fits 32 bits, and its file number is not 0. The name runs to the next '|' or the end of the
// line and is trimmed likewise. Lines end at CR, LF or a 0 character; a leading byte-order mark
// is skipped. Never fails: an invalid line is skipped, whatever it holds.
std::vector<CACHE_FILE_REC> ParseCacheIndex(const WCHAR* text, size_t length);

// One line of the index for the record, CR LF included.
CString FormatCacheIndexLine(const CACHE_FILE_REC& record);

// A number field as the index reader takes it (already trimmed): false unless valid.
bool ParseCacheIndexNumber(const WCHAR* field, size_t length, DWORD& value);
