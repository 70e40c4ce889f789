/*
 * Stands in for device fonts with FreeType: FontFileFor maps a face name and style to a DejaVu
 * file, FontFile::Open opens each file once as a shared FT_Face, and FontFace::For builds one
 * cached face per font key, each with its own FT_Size and metrics. GlyphOf then renders glyphs
 * lazily into a per-face cache. Three locks nest in one order: the library lock (face cache, file
 * map), then a file's lock (its FT_Face and glyph slot); GlyphOf takes the face's own lock before
 * the file's. RealizeFont sits on top, keeping each thread's two latest faces.
 */
#include "font_engine.h"

#include "gdi_objects.h"
#include "thread_cache.h"

#include <win/system_info.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace qor::gdi {
namespace {

// Allocated and never destroyed, so it stays usable while static destructors run.
std::mutex& LibraryLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

FT_Library Library() {
  // Initialised once; if FreeType fails to start, the null library stays for the process and every
  // FontFile::Open returns null.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return library;
}

std::string FontFolder() {
  const char* folder = std::getenv("QOR_FONT_DIR");
  // An empty variable counts as unset.
  return folder && *folder ? folder : "/usr/share/fonts/truetype/dejavu";
}

std::u16string Folded(const WCHAR* name) {
  std::u16string out;
  // Lower-cases ASCII letters only and keeps at most LF_FACESIZE units; a null name gives an empty
  // string.
  for (; name && *name && out.size() < LF_FACESIZE; ++name)
    out += (*name >= u'A' && *name <= u'Z') ? static_cast<WCHAR>(*name + 32) : *name;
  return out;
}

bool Has(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// Example: "Times New Roman", bold and italic, gives DejaVuSerif-BoldItalic.ttf; "Arial", italic
// only, matches no family and gives DejaVuSans-Oblique.ttf.
std::string FontFileFor(const WCHAR* faceName, bool bold, bool italic) {
  std::u16string face = Folded(faceName);
  std::string family = "DejaVuSans";
  const char* slant = "Oblique";
  if (Has(face, u"courier") || Has(face, u"mono") || Has(face, u"console") || Has(face, u"consolas")) {
    family = "DejaVuSansMono";
  } else if ((Has(face, u"times") || Has(face, u"serif") || Has(face, u"georgia")) && !Has(face, u"sans")) {
    family = "DejaVuSerif";
    slant = "Italic";
  } else if (Has(face, u"condensed") || Has(face, u"narrow")) {
    family = "DejaVuSansCondensed";
  }
  std::string style;
  if (bold) style += "Bold";
  if (italic) style += bold && family == "DejaVuSerif" ? "Italic" : slant;
  return FontFolder() + "/" + family + (style.empty() ? "" : "-" + style) + ".ttf";
}

char32_t CodePointAt(const WCHAR* text, int count, int i, int* units) {
  char32_t c = text[i];
  *units = 1;
  // A high surrogate joins only a following low surrogate; a lone surrogate comes back as its own
  // code point. Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    *units = 2;
  }
  return c;
}

std::shared_ptr<FontFile> FontFile::Open(const std::string& path) {
  // Called under the library's lock, which FreeType asks for around making and ending faces.
  static auto* files = new std::map<std::string, std::shared_ptr<FontFile>>;
  auto it = files->find(path);
  // Only opened files are kept; a path that failed is tried again on the next call.
  if (it != files->end()) return it->second;
  FT_Library library = Library();
  if (!library) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face)) return nullptr;
  auto file = std::make_shared<FontFile>();
  file->face = face;
  files->emplace(path, file);
  return file;
}

std::shared_ptr<FontFace> FontFace::For(const LOGFONTW& font, int dpiY) {
  const bool bold = font.lfWeight >= FW_SEMIBOLD;
  const bool italic = font.lfItalic != 0;
  std::string path = FontFileFor(font.lfFaceName, bold, italic);
  using Key = std::tuple<std::string, LONG, int, BYTE, BYTE, BYTE, LONG>;
  // The key holds the weight itself, so two weights that map to the same file still get separate
  // faces.
  Key key{path, font.lfHeight, dpiY, font.lfQuality, font.lfUnderline, font.lfStrikeOut, font.lfWeight};
  static auto* cache = new std::map<Key, std::shared_ptr<FontFace>>;
  // Held across lookup and creation, so two threads never make two faces for one key.
  std::lock_guard<std::mutex> guard(LibraryLock());
  auto it = cache->find(key);
  if (it != cache->end()) return it->second;
  static std::atomic<uint64_t> serials{0};
  std::shared_ptr<FontFace> face(new FontFace);
  face->serial_ = ++serials;
  // If all three files fail, size_ stays null and GlyphOf returns empty glyphs.
  if (!face->Open(path, font, dpiY) && !face->Open(FontFileFor(u"", bold, italic), font, dpiY) &&
      !face->Open(FontFileFor(u"", false, false), font, dpiY)) {
    // No font file at all: text measures and draws as nothing rather than failing.
    face->metrics_ = FontMetrics{};
  }
  cache->emplace(key, face);
  return face;
}

bool FontFace::Open(const std::string& path, const LOGFONTW& font, int dpiY) {
  std::shared_ptr<FontFile> file = FontFile::Open(path);
  if (!file) return false;
  std::lock_guard<std::mutex> guard(file->lock);
  FT_Face face = static_cast<FT_Face>(file->face);
  // A zero units-per-em is replaced so the divisions below stay finite.
  const double upem = face->units_per_EM ? face->units_per_EM : 2048;
  double winAscent = face->ascender, winDescent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
    metrics_.aveCharWidth = os2->xAvgCharWidth;
  }
  FontMetrics& m = metrics_;
  // Negative lfHeight gives the em size; positive gives the cell (ascent plus descent); zero gives
  // a 16-pixel cell at 96 dpi, e.g. dpiY 120 gives (1920 + 48) / 96 = 20.
  if (font.lfHeight < 0) {
    m.em = -font.lfHeight;
    m.ascent = Round(winAscent * m.em / upem);
    m.descent = Round(winDescent * m.em / upem);
  } else {
    int cell = font.lfHeight > 0 ? font.lfHeight : (16 * dpiY + 48) / 96;
    // Example: cell 20, upem 2048, win ascent 1900 and descent 500 give em round(17.07) = 17,
    // ascent round(15.83) = 16 and descent 4.
    m.em = Round(cell * upem / (winAscent + winDescent));
    m.ascent = Round(cell * winAscent / (winAscent + winDescent));
    m.descent = cell - m.ascent;
  }
  // Ascent and descent were computed from the unclamped em; only the widths below use the clamped
  // value.
  m.em = std::clamp(m.em, 1, 2000);
  // aveCharWidth still holds font units here and is scaled to pixels now.
  m.aveCharWidth = Round(m.aveCharWidth * m.em / upem);
  m.maxCharWidth = Round(face->max_advance_width * m.em / upem);
  // FreeType gives the position as negative below the baseline, hence the negation; both values
  // are at least one pixel.
  m.underlinePosition = std::max(1, Round(-face->underline_position * m.em / upem));
  m.underlineThickness = std::max(1, Round(face->underline_thickness * m.em / upem));
  m.weight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  m.italic = font.lfItalic != 0;
  m.underline = font.lfUnderline != 0;
  m.strikeOut = font.lfStrikeOut != 0;
  m.fixedPitch = FT_IS_FIXED_WIDTH(face);
  mono_ = font.lfQuality == NONANTIALIASED_QUALITY;
  FT_Size size = nullptr;
  // Each face owns a size on the shared FT_Face and re-activates it before every render.
  if (FT_New_Size(face, &size)) return false;
  if (FT_Activate_Size(size) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(m.em))) {
    FT_Done_Size(size);
    return false;
  }
  // Set only on success, so the destructor frees only a size this face made.
  file_ = std::move(file);
  size_ = size;
  return true;
}

FontFace::~FontFace() {
  if (size_) {
    // The size belongs to the shared face, so it is ended under that face's lock.
    std::lock_guard<std::mutex> guard(file_->lock);
    FT_Done_Size(static_cast<FT_Size>(size_));
  }
}

const Glyph& FontFace::GlyphOf(char32_t c) {
  // Lock-free path for code points below 256 once their glyph is published.
  if (c < common_.size()) {
    if (const Glyph* known = common_[c].load(std::memory_order_acquire)) return *known;
  }
  std::lock_guard<std::mutex> guard(lock_);
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  // The reference stays valid because unordered_map never moves its elements on rehash.
  Glyph& g = glyphs_[c];
  struct Publish {
    std::array<std::atomic<const Glyph*>, 256>& common;
    char32_t c;
    const Glyph& g;
    ~Publish() {
      if (c < common.size()) common[c].store(&g, std::memory_order_release);
    }
  } publish{common_, c, g};
  if (!size_ || c < 0x20) return g;
  // The file's face renders for one size at a time, into its one glyph slot.
  std::lock_guard<std::mutex> fileGuard(file_->lock);
  FT_Face face = static_cast<FT_Face>(file_->face);
  FT_Int32 flags = FT_LOAD_RENDER | (mono_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Activate_Size(static_cast<FT_Size>(size_)) || FT_Load_Char(face, c, flags)) return g;
  FT_GlyphSlot slot = face->glyph;
  // The advance is in 26.6 fixed point, rounded to pixels: 600 gives (600 + 32) >> 6 = 9.
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const FT_Bitmap& b = slot->bitmap;
  g.width = static_cast<int>(b.width);
  g.height = static_cast<int>(b.rows);
  g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    // Stepping by pitch follows FreeType's row layout, whichever sign the pitch has.
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < g.width; ++x) {
      // Monochrome rows pack eight pixels per byte, most significant bit first; each bit becomes 0
      // or 255.
      BYTE value = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      g.coverage[static_cast<size_t>(y) * g.width + x] = value;
    }
  }
  return g;
}

std::shared_ptr<FontFace> RealizeFont(HFONT font) {
  auto f = LookupFont(font);
  // An unknown or non-font handle falls back to the stock system font.
  if (!f) f = LookupFont(GetStockObject(SYSTEM_FONT));
  if (!f) return nullptr;
  // A realised face is tied to the dpi it was made for; the font object keeps the latest.
  const int dpi = CurrentScreen().dpiY;
  // Drawing realises the DC's font for every call: the thread keeps the last faces it was given,
  // without the font's lock. An entry holds its font object, so no other font can come to have
  // its address, and a font's face for a dpi never changes.
  struct Realised {
    std::shared_ptr<FontObject> font;
    int dpi = 0;
    std::shared_ptr<FontFace> face;
  };
  using Kept = std::array<Realised, 2>;
  Kept* realised = ThreadCache<Kept>();
  if (realised)
    for (const Realised& r : *realised)
      if (r.font == f && r.dpi == dpi) return r.face;
  // faceLock guards face and faceDpi together.
  std::lock_guard<std::mutex> guard(f->faceLock);
  if (!f->face || f->faceDpi != dpi) {
    f->face = FontFace::For(f->logFont, dpi);
    f->faceDpi = dpi;
  }
  if (realised) {
    (*realised)[1] = std::move((*realised)[0]);
    (*realised)[0] = Realised{f, dpi, f->face};
  }
  return f->face;
}

}  // namespace qor::gdi

using namespace qor::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  auto f = std::make_shared<FontObject>();
  f->logFont = *font;
  // Terminates the face name even when the caller's array filled all of it.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(InsertObject(f));
}
