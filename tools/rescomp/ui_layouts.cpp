/*
 * Serialises dialog, menu, accelerator and dialog-initialisation items into the byte layouts
 * stored in a module. Each LayOut function fills a fresh Bytes buffer. The buffer writes
 * little-endian 16- and 32-bit values, zero-terminated UTF-16 texts, and fields that hold either a
 * name or a number. Menus recurse through MenuLevel one popup level at a time.
 */
#include "ui_layouts.h"

namespace rescomp {
namespace {

class Bytes {
 public:
  // Only the low 16 bits are written, low byte first.
  void Word(uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  }
  void Dword(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  void Name(const NameOrOrdinal& n) {
    if (n.isOrdinal) {
      Word(0xFFFF);
      Word(n.ordinal);
    } else {
      Text(n.text);
    }
  }
  // Pads with zero bytes to a multiple of 4, counted from the start of the buffer.
  void AlignTo4() {
    while (out.size() % 4) out.push_back(0);
  }
  std::vector<unsigned char> out;
};

constexpr uint32_t kSetFont = 0x40;     // DS_SETFONT
constexpr uint32_t kShellFont = 0x48;   // DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

void MenuLevel(Bytes& b, const std::vector<MenuEntry>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuEntry& e = items[i];
    uint16_t flags = e.flags;
    // MF_END is added only to the written flags, on the last item of every level, nested popup
    // levels included.
    if (i + 1 == items.size()) flags |= 0x80;  // MF_END: the last item of its level
    b.Word(flags);
    // A popup item has no id word. Its children follow its text and end with their own MF_END
    // item.
    if (!(e.flags & 0x10)) b.Word(e.separator ? 0 : e.id);
    b.Text(e.separator ? std::u16string() : e.text);
    if (e.flags & 0x10) MenuLevel(b, e.children);
  }
}

}  // namespace

std::vector<unsigned char> LayOutDialog(const DialogTemplate& d) {
  Bytes b;
  if (d.extended) {
    b.Word(1);       // version
    b.Word(0xFFFF);  // signature
    b.Dword(d.helpId);
    b.Dword(d.exStyle);
    b.Dword(d.style);
  } else {
    b.Dword(d.style);
    b.Dword(d.exStyle);
  }
  b.Word(static_cast<uint32_t>(d.controls.size()));
  // Negative coordinates are written as two's complement, so -1 becomes 0xFFFF.
  b.Word(static_cast<uint16_t>(d.x));
  b.Word(static_cast<uint16_t>(d.y));
  b.Word(static_cast<uint16_t>(d.cx));
  b.Word(static_cast<uint16_t>(d.cy));
  b.Name(d.menu);
  b.Name(d.windowClass);
  b.Text(d.caption);
  // Extended templates add weight, italic and charset between the point size and the face name.
  if ((d.style & kSetFont) || (d.extended && (d.style & kShellFont) == kShellFont)) {
    b.Word(d.pointSize);
    if (d.extended) {
      b.Word(d.weight);
      b.out.push_back(d.italic);
      b.out.push_back(d.charset);
    }
    b.Text(d.faceName);
  }
  for (const DialogControl& c : d.controls) {
    // Each control starts on a 4-byte boundary.
    b.AlignTo4();
    if (d.extended) {
      b.Dword(c.helpId);
      b.Dword(c.exStyle);
      b.Dword(c.style);
    } else {
      b.Dword(c.style);
      b.Dword(c.exStyle);
    }
    b.Word(static_cast<uint16_t>(c.x));
    b.Word(static_cast<uint16_t>(c.y));
    b.Word(static_cast<uint16_t>(c.cx));
    b.Word(static_cast<uint16_t>(c.cy));
    // Extended templates store a 32-bit control id. Classic templates store only its low 16 bits.
    if (d.extended) b.Dword(c.id);
    else b.Word(c.id & 0xFFFF);
    b.Name(c.windowClass);
    b.Name(c.text);
    b.Word(0);  // no creation data
  }
  return b.out;
}

std::vector<unsigned char> LayOutMenu(const std::vector<MenuEntry>& items) {
  Bytes b;
  b.Word(0);  // version
  b.Word(0);  // header size
  MenuLevel(b, items);
  return b.out;
}

std::vector<unsigned char> LayOutAccelerators(const std::vector<AcceleratorEntry>& entries) {
  Bytes b;
  for (size_t i = 0; i < entries.size(); ++i) {
    uint16_t flags = entries[i].flags;
    // Each entry takes 8 bytes, including the padding word. 0x80 marks the final entry.
    if (i + 1 == entries.size()) flags |= 0x80;  // the last entry
    b.Word(flags);
    b.Word(entries[i].key);
    b.Word(entries[i].id);
    b.Word(0);
  }
  return b.out;
}

std::vector<unsigned char> LayOutDlgInit(const std::vector<DlgInitEntry>& entries) {
  Bytes b;
  for (const DlgInitEntry& e : entries) {
    b.Word(e.control);
    b.Word(0x0403);  // add a string to a combo box
    // The length counts the terminating zero, so "Red" gives 4.
    b.Dword(static_cast<uint32_t>(e.bytes.size() + 1));
    for (char c : e.bytes) b.out.push_back(static_cast<unsigned char>(c));
    b.out.push_back(0);
  }
  // A zero control word ends the list.
  b.Word(0);
  return b.out;
}

}  // namespace rescomp
