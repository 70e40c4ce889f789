/*
 * Maps between device paths (UTF-16, split on backslash or slash) and host paths under Root().
 * HostPath drops "." and clamps ".." at the root. It matches each name against existing entries
 * ignoring case, until a name is not found; later names are appended as given. DevicePath reverses
 * this: it turns any path inside the root into a backslash-joined path and gives an empty string
 * for anything outside. The UTF-8/UTF-16 converters replace malformed input with U+FFFD, and case
 * comparison folds each UTF-16 unit alone.
 */
#include <win/device.h>
#include <win/device_paths.h>

#include <locale.h>
#include <wctype.h>
#include <system_error>
#include <vector>

namespace qor::device {
namespace {

// Empty components vanish, so "\\a//b\\" yields "a" and "b"; running i up to size() flushes the
// last component.
std::vector<std::u16string_view> SplitComponents(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Finds the entry of `folder` whose name equals `name` ignoring case; exact matches win.
bool FindEntryIgnoringCase(const std::filesystem::path& folder, const std::string& name, std::string& found) {
  std::error_code ec;
  if (std::filesystem::exists(folder / name, ec)) {
    found = name;
    return true;
  }
  std::u16string wanted = FromUtf8(name);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualsIgnoreCase(FromUtf8(entry), wanted)) {
      found = entry;
      return true;
    }
  }
  return false;
}

}  // namespace

std::filesystem::path HostPath(std::u16string_view devicePath) {
  // Anything after the first NUL is ignored, as a C string would end there.
  if (auto nul = devicePath.find(u'\0'); nul != std::u16string_view::npos) devicePath = devicePath.substr(0, nul);
  std::filesystem::path result = Root();
  // How many components lie below the root: ".." never climbs above it, however the root or
  // the path is spelt.
  size_t depth = 0;
  // Once a component is missing, nothing beneath it can exist, so later names skip the folder
  // scan.
  bool exists = true;
  for (auto part : SplitComponents(devicePath)) {
    std::string name = ToUtf8(part);
    if (name == ".") continue;
    if (name == "..") {
      // At depth 0, ".." is dropped, so "..\\..\\x" lands on Root()/x.
      if (depth > 0) {
        result = result.parent_path();
        --depth;
      }
      exists = true;  // the folder climbed back to may well exist
      continue;
    }
    ++depth;
    std::string found;
    if (exists && FindEntryIgnoringCase(result, name, found)) {
      result /= found;
    } else {
      exists = false;
      result /= name;
    }
  }
  return result;
}

std::u16string DevicePath(const std::filesystem::path& hostPath) {
  auto root = Root();
  std::error_code ec;
  auto rel = std::filesystem::relative(std::filesystem::absolute(hostPath, ec), root, ec);
  // A path outside the root gives a relative path starting with "..", which is rejected as an
  // empty result.
  if (ec || rel.empty() || *rel.begin() == "..") return {};
  std::u16string out;
  for (const auto& part : rel) {
    if (part == ".") continue;
    out += u'\\';
    out += FromUtf8(part.string());
  }
  // The root itself maps to "\\".
  return out.empty() ? u"\\" : out;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one combines into one code point: D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate half becomes U+FFFD.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  auto bad = [&] { out += u'\uFFFD'; ++i; };
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // extra counts continuation bytes; a stray continuation byte or a lead byte of 0xF8 or above
    // gives -1.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra == 0) { out += static_cast<char16_t>(b); ++i; continue; }
    // bad() consumes only the lead byte, so the bytes after it are decoded afresh.
    if (extra < 0 || i + extra >= text.size()) { bad(); continue; }
    // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07.
    char32_t c = b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (n & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms such as C0 80 fall below kMin and are rejected, as are surrogates and values
    // past 0x10FFFF.
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { bad(); continue; }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  // Surrogate halves pass through unchanged, so characters outside the BMP compare exactly.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  // Full Unicode lower-casing regardless of the process locale.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  // Without that locale, only ASCII letters fold.
  if (!utf8) return c;
  return static_cast<char16_t>(towlower_l(static_cast<wint_t>(c), utf8));
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  // Folding maps one unit to one unit, so strings of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

}  // namespace qor::device
