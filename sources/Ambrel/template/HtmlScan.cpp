/*
 * Scans HTML text held as a cursor and a count of characters left, which every function advances
 * in place. Tags, comments and title, script and style elements are skipped to reach runs of
 * visible text, which are trimmed into tokens. SkipToTextBetweenTags looks for a token equal to a
 * wanted text, and FindMetaRefresh finds a meta refresh URL.
 */
#include "template/HtmlScan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "template/TextScan.h"

namespace {

const char kBlanks[] = " \t\r\n";
const int kTokenSize = 256;

void Restore(const char** cursor, int* count, const char* savedCursor, int savedCount) {
  *cursor = savedCursor;
  *count = savedCount;
}

// Moves to the next '>' and one character past it.
void PassTagEnd(const char** cursor, int* count) {
  SkipCharSet(cursor, count, "^>", nullptr, 0);
  if (*count > 0 && **cursor == '>') {
    ++*cursor;
    --*count;
  }
}

// The blanks, then the first '"' characters: "  \"value" -> "value".
void SkipBlanksThenQuotes(const char** cursor, int* count) {
  SkipCharSet(cursor, count, kBlanks, nullptr, 0);
  SkipCharSet(cursor, count, "\"", nullptr, 0);
}

void SkipQuotesThenBlanks(const char** cursor, int* count) {
  SkipCharSet(cursor, count, "\"", nullptr, 0);
  SkipCharSet(cursor, count, kBlanks, nullptr, 0);
}

// `urlMarks` holds every place where "url=" starts, in page order, so that finding the next one
// does not rescan the page for each meta element.
bool MatchMetaRefresh(const char* page, const char* cursor, int count, const std::vector<int>& urlMarks,
                      std::string* url) {
  // Needs '<meta', at least one blank, 'http-equiv', '=', 'refresh' with optional quotes,
  // 'content' and '='. The URL then starts after the first 'url=' at or after that point, even one
  // outside this element. Example: content="5; url=next.html"> yields next.html, the run ending
  // before the quote.
  if (!MatchText(&cursor, &count, "<meta", 0)) return false;
  if (SkipCharSet(&cursor, &count, kBlanks, nullptr, 0) == 0) return false;
  if (!MatchText(&cursor, &count, "http-equiv", 0)) return false;
  SkipCharSet(&cursor, &count, kBlanks, nullptr, 0);
  if (!MatchText(&cursor, &count, "=", 1)) return false;
  SkipBlanksThenQuotes(&cursor, &count);
  if (!MatchText(&cursor, &count, "refresh", 0)) return false;
  SkipQuotesThenBlanks(&cursor, &count);
  if (!MatchText(&cursor, &count, "content", 0)) return false;
  SkipCharSet(&cursor, &count, kBlanks, nullptr, 0);
  if (!MatchText(&cursor, &count, "=", 1)) return false;
  const int position = static_cast<int>(cursor - page);
  auto next = std::lower_bound(urlMarks.begin(), urlMarks.end(), position);
  if (next == urlMarks.end() || *next + 4 - position > count) return false;
  count -= *next + 4 - position;
  cursor = page + *next + 4;
  const char* start = cursor;
  int length = SkipCharSet(&cursor, &count, "^\"<>", nullptr, 0);
  if (length == 0) return false;
  url->assign(start, static_cast<size_t>(length));
  return true;
}

}  // namespace

// Returns the count matched, 0 for none, and moves only on a match. The cast keeps a negative
// count from becoming a huge unsigned value.
int MatchText(const char** cursor, int* count, const char* text, int caseSensitive) {
  const size_t length = std::strlen(text);
  if (length == 0 || static_cast<long long>(length) > *count) return 0;
  if (TemplateCompareN(*cursor, text, static_cast<int>(length), caseSensitive) != 0) return 0;
  *cursor += length;
  *count -= static_cast<int>(length);
  return static_cast<int>(length);
}

// Example: count 10 with '-->' at offset 4 leaves the cursor after it with count 3. With toEnd, a
// miss moves to the end and still returns 1.
int SkipToText(const char** cursor, int* count, const char* text, int caseSensitive, int toEnd) {
  const int length = static_cast<int>(std::strlen(text));
  if (length == 0) return 0;  // matches at the cursor: nothing to move over
  const char* p = *cursor;
  for (int offset = 0; offset + length <= *count; ++offset, ++p) {
    if (TemplateCompareN(p, text, length, caseSensitive) == 0) {
      *cursor = p + length;
      *count -= offset + length;
      return 1;
    }
  }
  if (!toEnd || *count <= 0) return 0;
  *cursor += *count;
  *count = 0;
  return 1;
}

// The name matches as a prefix, so 'title' also takes '<titles'. After the opening tag it skips
// through '</name>', or to the end when there is none.
int SkipElement(const char** cursor, int* count, const char* name) {
  const char* savedCursor = *cursor;
  const int savedCount = *count;
  if (!MatchText(cursor, count, "<", 1) || !MatchText(cursor, count, name, 0)) {
    Restore(cursor, count, savedCursor, savedCount);
    return 0;
  }
  PassTagEnd(cursor, count);
  if (*count <= 0) return 1;
  if (**cursor != '\0') {
    std::string end = std::string("</") + name + ">";
    SkipToText(cursor, count, end.c_str(), 0, 1);
  }
  return 1;
}

int SkipComment(const char** cursor, int* count) {
  if (!MatchText(cursor, count, "<!--", 1)) return 0;
  SkipToText(cursor, count, "-->", 1, 1);
  return 1;
}

int SkipTag(const char** cursor, int* count) {
  if (!MatchText(cursor, count, "<", 1)) return 0;
  PassTagEnd(cursor, count);
  return 1;
}

// The elements and the comment are tried before SkipTag, which would take only their opening tags
// and leave their contents as text.
void SkipTags(const char** cursor, int* count) {
  while (*count > 0 && **cursor != '\0') {
    if (SkipCharSet(cursor, count, kBlanks, nullptr, 0) > 0) continue;
    if (SkipElement(cursor, count, "title")) continue;
    if (SkipElement(cursor, count, "script")) continue;
    if (SkipElement(cursor, count, "style")) continue;
    if (SkipComment(cursor, count)) continue;
    if (SkipTag(cursor, count)) continue;
    break;
  }
}

int NextTextToken(const char** cursor, int* count, char* buffer) {
  const char* savedCursor = *cursor;
  const int savedCount = *count;
  SkipTags(cursor, count);
  SkipCharSet(cursor, count, "^<>", buffer, kTokenSize);
  TrimChars(buffer, kBlanks);
  if (buffer[0] != '\0') return 1;
  Restore(cursor, count, savedCursor, savedCount);
  return 0;
}

// Only whole tokens match: wanted ' Temp ' is trimmed to 'Temp' and matches '<b>Temp</b>' but not
// '<b>Temperature</b>'. On a miss the cursor and count return to where they began.
int SkipToTextBetweenTags(const char** cursor, int* count, const char* wanted, int caseSensitive) {
  char target[kTokenSize];
  CopyStringToBuffer(wanted, static_cast<int>(std::strlen(wanted)), target, kTokenSize);
  TrimChars(target, kBlanks);
  const int targetLength = static_cast<int>(std::strlen(target));
  const char* savedCursor = *cursor;
  const int savedCount = *count;
  char token[kTokenSize];
  while (NextTextToken(cursor, count, token)) {
    if (static_cast<int>(std::strlen(token)) == targetLength &&
        TemplateCompareN(token, target, targetLength, caseSensitive) == 0) {
      return 1;
    }
  }
  Restore(cursor, count, savedCursor, savedCount);
  return 0;
}

void TrimChars(char* text, const char* set) {
  const char* start = text;
  SkipCharSet(&start, nullptr, set, nullptr, 0);
  size_t length = std::strlen(start);
  while (length > 0 && MatchCharSet(start[length - 1], set)) --length;
  std::memmove(text, start, length);
  text[length] = '\0';
}

// The 'url=' offsets are collected once, in rising order, so each meta element finds its URL by
// binary search; url is assigned only on success.
bool FindMetaRefresh(const char* page, int length, std::string* url) {
  std::vector<int> urlMarks;
  for (int i = 0; i + 4 <= length; ++i) {
    if (TemplateCompareN(page + i, "url=", 4, 0) == 0) urlMarks.push_back(i);
  }
  for (int i = 0; i < length; ++i) {
    if (page[i] != '<') continue;  // every match starts with "<meta"
    if (MatchMetaRefresh(page, page + i, length - i, urlMarks, url)) return true;
  }
  return false;
}
