/*
 * Reads a classic or extended dialog template into a DialogLayout and its TemplateItems.
 * TemplateCursor walks the bytes with a failure flag that stays set. The readers can therefore
 * take field after field, get zeros once the data runs out, and check Ok() once at the end.
 * ReadTemplate reads the header, the menu, class and caption, and the optional font, then each
 * item through ReadItem. ReadItem aligns every item to four bytes. A short field, an unknown
 * ordinal class or a count the bytes cannot hold makes the whole read fail.
 */
#include "dialog_template.h"

#include <win/controls.h>

#include <cstring>

namespace qor::dialogs {
namespace {

// Reads little-endian values and texts without going past the end; any failure sticks.
class TemplateCursor {
 public:
  TemplateCursor(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool Ok() const { return ok_; }

  WORD Word() {
    WORD v = 0;
    Take(&v, sizeof v);
    return v;
  }
  DWORD Dword() {
    DWORD v = 0;
    Take(&v, sizeof v);
    return v;
  }
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() {
    BYTE v = 0;
    Take(&v, sizeof v);
    return v;
  }

  std::u16string Text() {
    std::u16string text;
    // Words are read up to a zero; the zero is consumed but not stored. If the data ends first,
    // the partial text comes back with the cursor failed.
    while (ok_) {
      WORD c = Word();
      if (!ok_ || c == 0) break;
      text.push_back(static_cast<char16_t>(c));
    }
    return text;
  }

  TemplateName Name() {
    TemplateName name;
    WORD first = Word();
    // A zero first word means no name. 0xFFFF is followed by an ordinal. Any other value is
    // already the first character of a text.
    if (first == 0xFFFF) {
      name.isOrdinal = true;
      name.ordinal = Word();
    } else if (first != 0) {
      name.text.push_back(static_cast<char16_t>(first));
      name.text += Text();
    }
    return name;
  }

  std::vector<BYTE> Bytes(size_t count) {
    // A count past the end gives an empty vector and a failure without allocating count bytes.
    std::vector<BYTE> bytes(count <= Left() ? count : 0);
    if (count > Left()) ok_ = false;
    else Take(bytes.data(), count);
    return bytes;
  }

  void AlignTo4() {
    // Rounds up to a multiple of 4: offset 13 becomes 16. Clamping to size_ keeps offset_ <=
    // size_, so Left() cannot wrap.
    size_t aligned = (offset_ + 3) & ~size_t{3};
    // Trailing padding after the last item may be missing; only fail on a real read.
    offset_ = aligned < size_ ? aligned : size_;
  }

 private:
  size_t Left() const { return size_ - offset_; }
  void Take(void* out, size_t n) {
    // On a failed read the output keeps the zero its caller set.
    if (!ok_ || n > Left()) {
      ok_ = false;
      return;
    }
    std::memcpy(out, data_ + offset_, n);
    offset_ += n;
  }

  const BYTE* data_;
  size_t size_;
  size_t offset_ = 0;
  bool ok_ = true;
};

std::u16string ClassNameOf(const TemplateName& name) {
  if (!name.isOrdinal) return name.text;
  // Only the six predefined ordinals map to a class; any other ordinal gives an empty name, which
  // ReadItem rejects.
  switch (name.ordinal) {
    case 0x80: return WC_BUTTON;
    case 0x81: return WC_EDIT;
    case 0x82: return WC_STATIC;
    case 0x83: return u"listbox";
    case 0x84: return u"scrollbar";
    case 0x85: return WC_COMBOBOX;
    default: return std::u16string();
  }
}

bool ReadItem(TemplateCursor& in, bool extended, TemplateItem& item) {
  in.AlignTo4();
  // The extended form has help id, exStyle, style in that order; the classic form has style first
  // and no help id.
  if (extended) {
    in.Dword();  // help id
    item.exStyle = in.Dword();
    item.style = in.Dword();
  } else {
    item.style = in.Dword();
    item.exStyle = in.Dword();
  }
  item.x = in.Short();
  item.y = in.Short();
  item.cx = in.Short();
  item.cy = in.Short();
  // The id is a DWORD in the extended form and a WORD in the classic one.
  item.id = extended ? in.Dword() : in.Word();
  TemplateName windowClass = in.Name();
  item.className = ClassNameOf(windowClass);
  item.text = in.Name();
  WORD dataSize = in.Word();
  if (dataSize) item.creationData = in.Bytes(dataSize);
  return in.Ok() && !item.className.empty();
}

}  // namespace

std::optional<DialogLayout> ReadTemplate(const void* data, size_t size) {
  if (!data) return std::nullopt;
  TemplateCursor in(static_cast<const BYTE*>(data), size);
  DialogLayout layout;
  WORD version = in.Word();
  WORD signature = in.Word();
  bool extended = signature == 0xFFFF;
  if (extended) {
    // Only version 1 of the extended form is read.
    if (version != 1) return std::nullopt;
    in.Dword();  // help id
    layout.exStyle = in.Dword();
    layout.style = in.Dword();
  } else {
    // In the classic form the first two words are the style DWORD: words 0x0040 and 0x80C8 give
    // style 0x80C80040.
    layout.style = static_cast<DWORD>(version) | static_cast<DWORD>(signature) << 16;
    layout.exStyle = in.Dword();
  }
  WORD count = in.Word();
  layout.x = in.Short();
  layout.y = in.Short();
  layout.cx = in.Short();
  layout.cy = in.Short();
  layout.menu = in.Name();
  layout.windowClass = in.Name();
  layout.caption = in.Text();
  // Font fields are present only with DS_SETFONT; the extended form adds weight, italic and a
  // character set byte.
  if (layout.style & DS_SETFONT) {
    TemplateFont font;
    font.pointSize = in.Word();
    if (extended) {
      font.weight = in.Word();
      font.italic = in.Byte() != 0;
      in.Byte();  // character set
    }
    font.face = in.Text();
    layout.font = font;
  }
  // Every item takes at least 18 bytes: a count the bytes cannot hold is refused before it is
  // allocated for.
  if (!in.Ok() || count > size / 18) return std::nullopt;
  // Items are read in place; the first bad one ends the read with nullopt.
  layout.items.resize(count);
  for (TemplateItem& item : layout.items)
    if (!ReadItem(in, extended, item)) return std::nullopt;
  return layout;
}

}  // namespace qor::dialogs
