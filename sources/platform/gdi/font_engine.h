// Fonts through FreeType: a LOGFONT realised as one DejaVu face at one pixel size, with the
// metrics that GetTextMetrics reports and a cache of rendered glyphs.
#pragma once

#include <win/gdi.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor::gdi {

struct Glyph {
  int advance = 0;  // pixels to the next character's origin
  int left = 0;     // from the origin to the first column of the bitmap
  int top = 0;      // from the baseline up to the first row of the bitmap
  int width = 0;
  int height = 0;
  std::vector<BYTE> coverage;  // width x height, 0..255
};

struct FontMetrics {
  int em = 0;
  int ascent = 0;
  int descent = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int underlinePosition = 0;  // below the baseline
  int underlineThickness = 1;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool fixedPitch = false;
  int Height() const { return ascent + descent; }
};

// A font file opened once for every size made from it: parsing a face's tables again for each
// size cost more than rendering the handful of glyphs a size is asked for.
struct FontFile {
  // The process's file of that path, opened at its first use; null when it does not open.
  // Callers hold the library's lock.
  static std::shared_ptr<FontFile> Open(const std::string& path);
  std::mutex lock;       // the face and its one glyph slot serve one size at a time
  void* face = nullptr;  // FT_Face, kept while the process runs
};

class FontFace {
 public:
  // The face for a LOGFONT on a screen of the given vertical dpi; faces are shared.
  static std::shared_ptr<FontFace> For(const LOGFONTW& font, int dpiY);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const FontMetrics& Metrics() const { return metrics_; }
  // Never the same for two faces made in one process, so what is kept about a face's glyphs
  // elsewhere is not mistaken for another's.
  uint64_t Serial() const { return serial_; }
  // A rendered glyph; control characters have no glyph and no width. The reference stays
  // valid as long as the face.
  const Glyph& GlyphOf(char32_t c);
  int Advance(char32_t c) { return GlyphOf(c).advance; }

 private:
  FontFace() = default;
  bool Open(const std::string& path, const LOGFONTW& font, int dpiY);

  uint64_t serial_ = 0;
  std::mutex lock_;
  // Glyphs of the first code points, readable without the lock once rendered (the map's
  // entries never move).
  std::array<std::atomic<const Glyph*>, 256> common_{};
  std::shared_ptr<FontFile> file_;
  void* size_ = nullptr;  // FT_Size of file_'s face
  bool mono_ = false;
  FontMetrics metrics_;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// The file of the bundled face that stands in for a device face name and style.
std::string FontFileFor(const WCHAR* faceName, bool bold, bool italic);

// UTF-16 code point at text[i], and how many units it takes.
char32_t CodePointAt(const WCHAR* text, int count, int i, int* units);

}  // namespace qor::gdi
