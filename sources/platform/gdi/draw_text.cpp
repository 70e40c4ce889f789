// DrawText with the device's behaviour: lines broken at CR/LF (and at blanks with
// DT_WORDBREAK), '&' prefixes underlining the next character unless DT_NOPREFIX, DT_VCENTER and
// DT_BOTTOM honoured only for a single line, DT_END_ELLIPSIS cutting a line that is too wide.
#include "plain_fill.h"
#include "text_render.h"

#include <win/text.h>

#include <algorithm>
#include <string>

using namespace qor::gdi;

namespace {

struct Line {
  std::u16string text;
  std::vector<int> underlined;  // unit indexes
};

// Removes mnemonic prefixes: "&x" underlines x, "&&" is a literal '&', a trailing '&' vanishes.
Line StripPrefixes(std::u16string raw, bool prefixes) {
  Line line;
  if (!prefixes) {
    line.text = std::move(raw);
    return line;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'&') {
      if (i + 1 >= raw.size()) break;
      ++i;
      if (raw[i] != u'&') line.underlined.push_back(static_cast<int>(line.text.size()));
    }
    line.text += raw[i];
  }
  return line;
}

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// Breaks one paragraph into lines no wider than `width` at blanks; a word wider than the line
// stays whole on its own line.
void WrapParagraph(FontFace& face, const std::u16string& text, int width, std::vector<std::u16string>* out) {
  std::vector<int> widths = UnitWidths(face, text.data(), static_cast<int>(text.size()));
  size_t start = 0;
  while (start < text.size()) {
    int used = 0;
    size_t end = start, lastBreak = std::u16string::npos;
    while (end < text.size()) {
      if (IsBlank(text[end])) lastBreak = end;
      if (used + widths[end] > width && end > start) break;
      used += widths[end];
      ++end;
    }
    if (end < text.size() && lastBreak != std::u16string::npos && lastBreak > start) {
      end = lastBreak;
    } else if (end < text.size()) {
      // No blank to break at: the word runs on to its end.
      while (end < text.size() && !IsBlank(text[end])) ++end;
    }
    size_t cut = end;
    while (cut > start && IsBlank(text[cut - 1])) --cut;
    out->push_back(text.substr(start, cut - start));
    start = end;
    while (start < text.size() && IsBlank(text[start])) ++start;
  }
  if (text.empty()) out->push_back(std::u16string());
}

// Cuts a line so that it and "..." fit the width; returns the width of the line as it stands.
int AddEllipsis(FontFace& face, Line* line, int width) {
  const int whole = LineWidth(face, line->text.data(), static_cast<int>(line->text.size()));
  if (whole <= width) return whole;
  std::vector<int> widths = UnitWidths(face, line->text.data(), static_cast<int>(line->text.size()));
  int room = width - LineWidth(face, u"...", 3);
  size_t keep = 0;
  int used = 0;
  while (keep < widths.size() && used + widths[keep] <= room) used += widths[keep++];
  line->text = line->text.substr(0, keep) + u"...";
  line->underlined.erase(std::remove_if(line->underlined.begin(), line->underlined.end(),
                                        [keep](int i) { return i >= static_cast<int>(keep); }),
                         line->underlined.end());
  return LineWidth(face, line->text.data(), static_cast<int>(line->text.size()));
}

// A line as it is laid out: its units, where they are kept, the units to underline and its width.
struct PlacedLine {
  const WCHAR* text = nullptr;
  int count = 0;
  const std::vector<int>* underlined = nullptr;
  int width = 0;
};

// Measures or draws laid-out lines in `rect` as `format` says; what DrawTextW gives back.
int PlaceLines(const DcObject& dc, FontFace& face, const PlacedLine* lines, size_t count, LPRECT rect, UINT format) {
  const bool single = format & DT_SINGLELINE;
  const int width = rect->right - rect->left;
  const int lineHeight = face.Metrics().Height();
  int widest = 0;
  for (size_t i = 0; i < count; ++i) widest = std::max(widest, lines[i].width);
  const int totalHeight = lineHeight * static_cast<int>(count);

  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + totalHeight;
    return totalHeight;
  }

  int y = rect->top;
  if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;

  Target t;
  if (!ResolveTarget(dc, &t)) return 0;
  RECT clip = t.clip;
  if (!(format & DT_NOCLIP) && !ClipToTarget(t, *rect, &clip)) clip = RECT{0, 0, 0, 0};
  Surface& s = t.bitmap->surface;
  for (size_t i = 0; i < count; ++i, y += lineHeight) {
    const PlacedLine& line = lines[i];
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - line.width) / 2;
    else if (format & DT_RIGHT) x = rect->right - line.width;
    if (dc.state.bkMode == OPAQUE) {
      RECT cell{x, y, x + line.width, y + lineHeight}, c;
      if (ClipToTarget(t, cell, &c) && IntersectRect(&c, &c, &clip)) {
        const DWORD raw = EncodeColor(s, dc.state.bkColor);
        FillRaw(s, c, raw);
        plain_fill::Filled(t, c, raw);
      }
    }
    DrawLine(t, clip, x, y, face, line.text, line.count, dc.state.textColor, *line.underlined);
  }
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect->top;
  return totalHeight;
}

// A single line with nothing to take out or add (no line breaks, no prefixes, no ellipsis
// needed), as list cells and labels mostly are: drawn from the caller's text, nothing copied.
bool IsPlainSingleLine(FontFace& face, const WCHAR* text, int count, int width, UINT format, int* lineWidth) {
  if (!(format & DT_SINGLELINE)) return false;
  const bool prefixes = !(format & DT_NOPREFIX);
  for (int i = 0; i < count; ++i)
    if (text[i] == u'\r' || text[i] == u'\n' || (prefixes && text[i] == u'&')) return false;
  *lineWidth = LineWidth(face, text, count);
  return !(format & DT_END_ELLIPSIS) || *lineWidth <= width;
}

}  // namespace

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  auto dc = LookupDc(hdc);
  if (!dc || !rect || !text) return 0;
  auto face = RealizeFont(dc->state.font);
  if (!face) return 0;
  if (count < 0) count = static_cast<int>(wcslen(text));
  const bool single = format & DT_SINGLELINE;
  const int width = rect->right - rect->left;

  static const std::vector<int> kNoUnderline;
  if (int lineWidth = 0; IsPlainSingleLine(*face, text, count, width, format, &lineWidth)) {
    const PlacedLine line{text, count, &kNoUnderline, lineWidth};
    return PlaceLines(*dc, *face, &line, 1, rect, format);
  }

  std::vector<Line> lines;
  if (single) {
    std::u16string flat;
    flat.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      if (text[i] != u'\r' && text[i] != u'\n') flat += text[i];
    lines.push_back(StripPrefixes(std::move(flat), !(format & DT_NOPREFIX)));
  } else {
    const std::u16string whole(text, static_cast<size_t>(count));
    size_t start = 0;
    while (start <= whole.size()) {
      size_t end = whole.find_first_of(u"\r\n", start);
      std::u16string paragraph = whole.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
      if (format & DT_WORDBREAK) {
        Line stripped = StripPrefixes(paragraph, !(format & DT_NOPREFIX));
        std::vector<std::u16string> wrapped;
        WrapParagraph(*face, stripped.text, width, &wrapped);
        for (auto& w : wrapped) lines.push_back(Line{w, {}});
      } else {
        lines.push_back(StripPrefixes(paragraph, !(format & DT_NOPREFIX)));
      }
      if (end == std::u16string::npos) break;
      start = end + ((whole[end] == u'\r' && end + 1 < whole.size() && whole[end + 1] == u'\n') ? 2 : 1);
      if (start == whole.size()) break;  // a final line break adds no empty line
    }
  }
  std::vector<PlacedLine> placed;
  placed.reserve(lines.size());
  for (Line& line : lines) {
    const int lineWidth = (format & DT_END_ELLIPSIS) ? AddEllipsis(*face, &line, width)
                                                     : LineWidth(*face, line.text.data(), static_cast<int>(line.text.size()));
    placed.push_back(PlacedLine{line.text.data(), static_cast<int>(line.text.size()), &line.underlined, lineWidth});
  }
  return PlaceLines(*dc, *face, placed.data(), placed.size(), rect, format);
}
