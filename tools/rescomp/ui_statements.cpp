/*
 * Parses the dialog, dialogex, menu, accelerators and dlginit statements of a resource script into
 * binary resources. ParseUiStatement picks the statement by its lowercased keyword and reads the
 * resource name from the Cursor. It then wraps the Cursor in a Reader and hands it to Dialog,
 * MenuBody, Accelerators or DlgInit. Each of those consumes tokens left to right and passes what
 * it gathered to the matching LayOut function, which produces the bytes. Every error goes through
 * the noreturn Cursor::Fail, so parsing stops at the first bad token, and a name used as a number
 * is looked up in the Cursor's Defines map.
 */
#include "ui_statements.h"

#include "ui_layouts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace rescomp {
namespace {

// Window style bits used to build the default styles for dialogs and controls; a script's style
// terms are ORed onto these defaults or NOTed out of them.
constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsTabStop = 0x00010000, kWsGroup = 0x00020000,
                   kWsBorder = 0x00800000, kWsPopup = 0x80000000, kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000;
// Dialog sets this bit whenever a font line is present, and fails when an explicit style line sets
// it without a font line.
constexpr uint32_t kDsSetFont = 0x40;

// Folds ASCII letters to lowercase on a copy; each char goes through unsigned char so bytes above
// 0x7F are never passed to tolower as negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Adds typed reads on top of a Cursor. Each read checks the current token, fails with a message
// naming what was expected, and advances past the token only on success. It holds a reference, so
// it must not outlive the Cursor.
class Reader {
 public:
  explicit Reader(Cursor& c) : c_(c) {}

  const Token& Now() const { return c_.Current(); }
  // The match ignores case but `word` must be passed in lowercase: "NOT", "Not" and "not" all
  // match IsWord("not").
  bool IsWord(const char* word) const { return Now().kind == TokenKind::kIdentifier && Lower(Now().text) == word; }
  bool Is(TokenKind kind) const { return Now().kind == kind; }
  // Fail throws, so Advance only runs when the token matched.
  void Expect(TokenKind kind, const char* what) {
    if (!Is(kind)) c_.Fail(std::string("expected ") + what);
    c_.Advance();
  }
  // Reads an optional token: it consumes the token and returns true only when the token is there.
  bool Skip(TokenKind kind) {
    if (!Is(kind)) return false;
    c_.Advance();
    return true;
  }
  [[noreturn]] void Fail(const std::string& m) const {
    c_.Fail(m);
    std::abort();  // Fail throws; the compiler cannot see that through the virtual call
  }

  // A number, or a name defined as one.
  uint32_t Number(const char* what) {
    uint32_t v = 0;
    if (Is(TokenKind::kNumber)) {
      v = Now().number;
    } else if (Is(TokenKind::kIdentifier)) {
      // The lookup is an exact std::map search, so defined names are case-sensitive, unlike
      // keywords.
      auto d = c_.Defines().find(Now().text);
      if (d == c_.Defines().end()) Fail("unknown name '" + Now().text + "' (expected " + what + ")");
      v = d->second;
    } else {
      Fail(std::string("expected ") + what);
    }
    // Reached only after a number or a known name; every other path has already failed.
    c_.Advance();
    return v;
  }

  int16_t Coordinate() {
    uint32_t v = Number("a coordinate in dialog units");
    // Reading the unsigned value as signed lets negative numbers through: 0xFFFFFFFC becomes -4
    // and is accepted, while 40000 is rejected.
    auto s = static_cast<int32_t>(v);
    if (s < -32768 || s > 32767) Fail("coordinate out of range");
    return static_cast<int16_t>(s);
  }

  uint16_t Id() {
    uint32_t v = Number("an id");
    auto s = static_cast<int32_t>(v);
    // -1 arrives as 0xFFFFFFFF: s is -1, so the first test fails, and the second is skipped
    // because s is negative, giving 0xFFFF. 65535 passes, while 65536 and -2 fail.
    if (s < -1 || (v > 0xFFFF && s >= 0)) Fail("ids run from -1 to 65535");
    return static_cast<uint16_t>(v);
  }

  // Style terms joined by '|': each adds its bits, NOT takes them away from what is there.
  uint32_t Style(uint32_t start) {
    uint32_t value = start;
    do {
      // NOT is checked per term and terms apply left to right, so "A | NOT B | C" clears B and
      // then sets C, and "NOT B | B" ends with B set.
      bool remove = IsWord("not");
      if (remove) c_.Advance();
      uint32_t bits = Number("a style");
      // `start` carries the caller's default, so a control keeps WS_CHILD | WS_VISIBLE unless a
      // NOT term clears them.
      value = remove ? value & ~bits : value | bits;
    } while (Skip(TokenKind::kPipe));
    return value;
  }

  std::u16string Text(const char* what) {
    // Only a quoted string is accepted here; a defined name cannot stand in for text.
    if (!Is(TokenKind::kString)) Fail(std::string("expected ") + what + " in quotes");
    std::u16string t = Now().string;
    c_.Advance();
    return t;
  }

  Cursor& cursor() { return c_; }

 private:
  Cursor& c_;
};

// Shorthands for the two forms a NameOrOrdinal takes: a 16-bit number, or a text with the number
// left at 0.
NameOrOrdinal Ordinal(uint16_t n) { return NameOrOrdinal{true, n, {}}; }
NameOrOrdinal Named(std::u16string t) { return NameOrOrdinal{false, 0, std::move(t)}; }

// Predefined control kinds: class, default style, whether the text comes first.
struct ControlKind {
  // The lowercase keyword, compared with the word Control has already passed through Lower.
  const char* word;
  // Uses the same numbering as ClassOrdinalOf: 0x80 button, 0x81 edit, 0x82 static, 0x83 listbox,
  // 0x84 scrollbar, 0x85 combobox.
  uint16_t classOrdinal;
  // ORed onto WS_CHILD | WS_VISIBLE before any style the script gives.
  uint32_t style;
  // When true, a quoted text comes before the id; otherwise the control's text is stored as an
  // empty name.
  bool hasText;
};

// Radio buttons and group boxes get no WS_TABSTOP by default, while push buttons and check boxes
// do.
const ControlKind kKinds[] = {
    {"ltext", 0x82, 0x0000 | kWsGroup, true},        // SS_LEFT
    {"rtext", 0x82, 0x0002 | kWsGroup, true},        // SS_RIGHT
    {"ctext", 0x82, 0x0001 | kWsGroup, true},        // SS_CENTER
    {"pushbutton", 0x80, 0x0000 | kWsTabStop, true},  // BS_PUSHBUTTON
    {"defpushbutton", 0x80, 0x0001 | kWsTabStop, true},
    {"checkbox", 0x80, 0x0002 | kWsTabStop, true},
    {"autocheckbox", 0x80, 0x0003 | kWsTabStop, true},
    {"radiobutton", 0x80, 0x0004, true},
    {"autoradiobutton", 0x80, 0x0009, true},
    {"groupbox", 0x80, 0x0007, true},
    {"edittext", 0x81, kWsBorder | kWsTabStop, false},  // ES_LEFT
    {"combobox", 0x85, 0x0001 | kWsTabStop, false},     // CBS_SIMPLE
    {"listbox", 0x83, 0x0001 | kWsBorder, false},       // LBS_NOTIFY
    {"scrollbar", 0x84, 0, false},
};

// Only ASCII capitals are folded. A name outside the list returns 0, and the caller then keeps the
// class as a name: "BUTTON" gives 0x80, while "SIPPREF" gives 0 and stays named.
uint16_t ClassOrdinalOf(const std::u16string& name) {
  static const std::pair<const char16_t*, uint16_t> kNames[] = {
      {u"button", 0x80}, {u"edit", 0x81}, {u"static", 0x82}, {u"listbox", 0x83}, {u"scrollbar", 0x84}, {u"combobox", 0x85}};
  std::u16string folded = name;
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  for (const auto& [n, ordinal] : kNames)
    if (folded == n) return ordinal;
  return 0;
}

// Reads four coordinates separated by three commas, with no comma after the height; callers decide
// whether a trailing comma follows.
void Geometry(Reader& r, DialogControl& c) {
  c.x = r.Coordinate();
  r.Expect(TokenKind::kComma, "',' after x");
  c.y = r.Coordinate();
  r.Expect(TokenKind::kComma, "',' after y");
  c.cx = r.Coordinate();
  r.Expect(TokenKind::kComma, "',' after the width");
  c.cy = r.Coordinate();
}

// The optional ", style [, exstyle [, help id]]" ending of a control line.
void StyleTail(Reader& r, DialogControl& c, bool extended, bool styleGiven) {
  // A control statement has already read its style, so for it the first trailing item is the
  // exstyle. For other kinds, ", SS_NOPREFIX, 0" adds to the default style and then sets an
  // exstyle of 0.
  if (!styleGiven && r.Skip(TokenKind::kComma)) c.style = r.Style(c.style);
  // The exstyle starts from 0, not from the default.
  if (r.Skip(TokenKind::kComma)) c.exStyle = r.Style(0);
  // The help id is read only for dialogex, and only after an exstyle.
  if (extended && r.Skip(TokenKind::kComma)) c.helpId = r.Number("a help id");
}

// `word` has already been lowercased and consumed, and the cursor sits on the first argument.
DialogControl Control(Reader& r, const std::string& word, bool extended) {
  DialogControl c;
  // Every control starts from this style before its kind or the script adds bits.
  c.style = kWsChild | kWsVisible;
  if (word == "control") {
    // Unquoted text is a number or a defined name, stored as an ordinal truncated to 16 bits.
    if (r.Is(TokenKind::kString)) c.text = Named(r.Text("the text"));
    else c.text = Ordinal(static_cast<uint16_t>(r.Number("the text or a resource id")));
    r.Expect(TokenKind::kComma, "',' after the text");
    c.id = r.Id();
    r.Expect(TokenKind::kComma, "',' after the id");
    std::u16string cls;
    if (r.Is(TokenKind::kString)) {
      cls = r.Text("the class");
    } else if (r.Is(TokenKind::kIdentifier)) {
      // A bare class name is widened byte by byte, so each char becomes one char16_t.
      cls = std::u16string(r.Now().text.begin(), r.Now().text.end());
      r.cursor().Advance();
    } else {
      r.Fail("expected the control's class");
    }
    uint16_t ordinal = ClassOrdinalOf(cls);
    // Known classes are stored as ordinals, so "Button" and "button" give the same bytes.
    c.windowClass = ordinal ? Ordinal(ordinal) : Named(cls);
    r.Expect(TokenKind::kComma, "',' after the class");
    // For a control statement the style is required, and it builds on WS_CHILD | WS_VISIBLE.
    c.style = r.Style(c.style);
    r.Expect(TokenKind::kComma, "',' after the style");
    Geometry(r, c);
    StyleTail(r, c, extended, true);
    return c;
  }
  if (word == "icon") {
    c.text = r.Is(TokenKind::kString) ? Named(r.Text("the icon")) : Ordinal(static_cast<uint16_t>(r.Number("an icon id")));
    r.Expect(TokenKind::kComma, "',' after the icon");
    c.id = r.Id();
    r.Expect(TokenKind::kComma, "',' after the id");
    // An icon is a static control (class 0x82) with the icon's name or number in its text.
    c.windowClass = Ordinal(0x82);
    c.style |= 0x0003;  // SS_ICON
    Geometry(r, c);
    StyleTail(r, c, extended, false);
    return c;
  }
  const ControlKind* kind = nullptr;
  // This is a linear scan; an unknown word leaves `kind` null, and the next line fails on it.
  for (const ControlKind& k : kKinds)
    if (word == k.word) kind = &k;
  if (!kind) r.Fail("unknown control '" + word + "'");
  c.windowClass = Ordinal(kind->classOrdinal);
  c.style |= kind->style;
  if (kind->hasText) {
    c.text = Named(r.Text("the text"));
    r.Expect(TokenKind::kComma, "',' after the text");
  } else {
    // A control without text stores an empty name, not an ordinal.
    c.text = Named(u"");
  }
  c.id = r.Id();
  r.Expect(TokenKind::kComma, "',' after the id");
  Geometry(r, c);
  StyleTail(r, c, extended, false);
  return c;
}

// Called with the cursor just after the dialog's name. It reads the box, an optional dialogex help
// id, option lines up to '{', and then the controls, which LayOutDialog turns into bytes.
std::vector<unsigned char> Dialog(Reader& r, bool extended) {
  DialogTemplate d;
  d.extended = extended;
  // This default applies only when no style line is given, because a style line replaces it.
  d.style = kWsPopup | kWsCaption | kWsSysMenu;
  r.Expect(TokenKind::kComma, "',' after the dialog's name");
  // A scratch control lets Geometry read the dialog's box.
  DialogControl box;
  Geometry(r, box);
  d.x = box.x;
  d.y = box.y;
  d.cx = box.cx;
  d.cy = box.cy;
  // In a dialogex the help id, if present, follows the height directly.
  if (extended && r.Skip(TokenKind::kComma)) d.helpId = r.Number("a help id");
  bool styleGiven = false;
  while (!r.Is(TokenKind::kOpenBrace)) {
    if (r.Is(TokenKind::kEnd)) r.Fail("dialog without a body");
    // A token that is not an identifier becomes an empty option; it is consumed and then reported
    // as unknown.
    std::string option = r.Is(TokenKind::kIdentifier) ? Lower(r.Now().text) : "";
    r.cursor().Advance();
    if (option == "style") {
      // The style starts from 0, so "style WS_CHILD" leaves only WS_CHILD, plus DS_SETFONT if
      // there is a font line.
      d.style = r.Style(0);
      styleGiven = true;
    } else if (option == "exstyle") {
      d.exStyle = r.Style(0);
    } else if (option == "caption") {
      d.caption = r.Text("the caption");
    } else if (option == "font") {
      d.hasFont = true;
      // The point size is truncated to 16 bits.
      d.pointSize = static_cast<uint16_t>(r.Number("a point size"));
      r.Expect(TokenKind::kComma, "',' after the point size");
      d.faceName = r.Text("the face name");
      // Weight, italic and charset are read only for dialogex, each optional and in that order, so
      // italic cannot be given without a weight.
      if (extended && r.Skip(TokenKind::kComma)) {
        d.weight = static_cast<uint16_t>(r.Number("a weight"));
        if (r.Skip(TokenKind::kComma)) d.italic = static_cast<uint8_t>(r.Number("italic 0 or 1"));
        if (r.Skip(TokenKind::kComma)) d.charset = static_cast<uint8_t>(r.Number("a character set"));
      }
    } else if (option == "menu") {
      // A numeric menu name is truncated to 16 bits.
      ResourceId menu = r.cursor().Name();
      d.menu = menu.isNumber ? Ordinal(static_cast<uint16_t>(menu.number)) : Named(menu.text);
    } else if (option == "class") {
      d.windowClass = Named(r.Text("the class"));
    } else {
      r.Fail("unknown dialog option '" + option + "'");
    }
  }
  // A font line means the font is set, as the classic compiler does.
  if (d.hasFont) d.style |= kDsSetFont;
  else if (styleGiven && (d.style & kDsSetFont)) r.Fail("DS_SETFONT without a font line");
  // The loop stops only at '{', so this just consumes it.
  r.Expect(TokenKind::kOpenBrace, "'{'");
  while (!r.Skip(TokenKind::kCloseBrace)) {
    if (!r.Is(TokenKind::kIdentifier)) r.Fail("expected a control");
    std::string word = Lower(r.Now().text);
    r.cursor().Advance();
    d.controls.push_back(Control(r, word, extended));
    // The size is checked after each push, so the 65536th control fails.
    if (d.controls.size() > 0xFFFF) r.Fail("too many controls");
  }
  return LayOutDialog(d);
}

// The top level is depth 0 and each popup adds one, so popups nest 16 deep and a body at depth 17
// fails.
std::vector<MenuEntry> MenuBody(Reader& r, int depth) {
  if (depth > 16) r.Fail("menus nested too deeply");
  r.Expect(TokenKind::kOpenBrace, "'{'");
  std::vector<MenuEntry> items;
  while (!r.Skip(TokenKind::kCloseBrace)) {
    MenuEntry e;
    if (r.IsWord("popup")) {
      r.cursor().Advance();
      // Flag 0x10 marks a popup, whose children replace an item id.
      e.flags = 0x10;
      e.text = r.Text("the popup's text");
      while (r.Skip(TokenKind::kComma)) e.flags |= static_cast<uint16_t>(r.IsWord("grayed") ? 0x1 : 0);
      e.children = MenuBody(r, depth + 1);
    } else if (r.IsWord("menuitem")) {
      r.cursor().Advance();
      // A separator has no text, id or options.
      if (r.IsWord("separator")) {
        r.cursor().Advance();
        e.separator = true;
      } else {
        e.text = r.Text("the item's text");
        r.Expect(TokenKind::kComma, "',' after the item's text");
        e.id = r.Id();
        while (r.Skip(TokenKind::kComma)) {
          std::string option = r.Is(TokenKind::kIdentifier) ? Lower(r.Now().text) : "";
          // Repeating an option is harmless, because each one only ORs its bit in.
          if (option == "grayed") e.flags |= 0x1;
          else if (option == "inactive") e.flags |= 0x2;
          else if (option == "checked") e.flags |= 0x8;
          else r.Fail("unknown menu item option '" + r.Now().text + "'");
          r.cursor().Advance();
        }
      }
    } else {
      r.Fail("expected popup or menuitem");
    }
    items.push_back(std::move(e));
  }
  // An empty body fails, whether it is the top level or a nested popup.
  if (items.empty()) r.Fail("a menu needs at least one item");
  return items;
}

// Each entry is a key, a comma, an id and options. LayOutAccelerators receives the entries in
// script order.
std::vector<unsigned char> Accelerators(Reader& r) {
  r.Expect(TokenKind::kOpenBrace, "'{'");
  std::vector<AcceleratorEntry> entries;
  while (!r.Skip(TokenKind::kCloseBrace)) {
    AcceleratorEntry e;
    bool character = r.Is(TokenKind::kString);
    if (character) {
      std::u16string key = r.Text("the key");
      // "^n" becomes toupper('n') - 'A' + 1 = 'N' - 'A' + 1 = 14, the control code of that letter.
      if (key.size() == 2 && key[0] == u'^' && std::isalpha(key[1])) {
        e.key = static_cast<uint16_t>(std::toupper(key[1]) - 'A' + 1);  // control and the letter
      } else if (key.size() == 1) {
        // A single quoted character is used as its own code unit.
        e.key = key[0];
      } else {
        r.Fail("a key is one character or ^ and a letter");
      }
    } else {
      // A numeric or named key is truncated to 16 bits.
      e.key = static_cast<uint16_t>(r.Number("a key"));
    }
    r.Expect(TokenKind::kComma, "',' after the key");
    e.id = r.Id();
    while (r.Skip(TokenKind::kComma)) {
      std::string option = r.Is(TokenKind::kIdentifier) ? Lower(r.Now().text) : "";
      // Flag bits: virtkey 0x01, noinvert 0x02, shift 0x04, control 0x08, alt 0x10; ascii is
      // accepted and sets nothing.
      if (option == "virtkey") e.flags |= 0x01;
      else if (option == "noinvert") e.flags |= 0x02;
      else if (option == "shift") e.flags |= 0x04;
      else if (option == "control") e.flags |= 0x08;
      else if (option == "alt") e.flags |= 0x10;
      else if (option != "ascii") r.Fail("unknown accelerator option '" + r.Now().text + "'");
      r.cursor().Advance();
    }
    // "s", virtkey becomes 'S'. Without virtkey, shift or control fails for quoted and numeric
    // keys alike, while alt alone is allowed.
    if (character && (e.flags & 0x01)) {
      // A quoted letter with virtkey names the key of that letter.
      if (e.key >= 'a' && e.key <= 'z') e.key = static_cast<uint16_t>(e.key - 32);
    } else if (!(e.flags & 0x01) && (e.flags & (0x04 | 0x08))) {
      r.Fail("shift and control need virtkey");
    }
    entries.push_back(e);
  }
  // Unlike dlginit, an empty accelerator table fails.
  if (entries.empty()) r.Fail("an accelerator table needs at least one entry");
  return LayOutAccelerators(entries);
}

// Windows-1252: the device's ANSI code page, in which dialog initialisation data is stored.
bool ToAnsi(const std::u16string& text, std::string* out) {
  // A character found at index i of this table is written as byte 0x80 + i. A zero entry can never
  // match, because a zero character returns false first.
  static const char16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                     0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  for (char16_t c : text) {
    // An embedded NUL character is rejected.
    if (c == 0) return false;
    // ASCII and 0xA0–0xFF are written as bytes of the same value.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      *out += static_cast<char>(c);
      continue;
    }
    auto at = std::find(std::begin(kHigh), std::end(kHigh), c);
    // On failure `out` may already hold bytes for the earlier characters; the caller fails in that
    // case anyway.
    if (at == std::end(kHigh)) return false;
    *out += static_cast<char>(0x80 + (at - std::begin(kHigh)));
  }
  return true;
}

// The comma between id and text is optional, entries keep script order, and an empty body is
// allowed.
std::vector<unsigned char> DlgInit(Reader& r) {
  r.Expect(TokenKind::kOpenBrace, "'{'");
  std::vector<DlgInitEntry> entries;
  while (!r.Skip(TokenKind::kCloseBrace)) {
    DlgInitEntry e;
    // Because this uses Id, -1 is accepted and stored as 0xFFFF.
    e.control = r.Id();
    r.Skip(TokenKind::kComma);
    std::u16string text = r.Text("the item's text");
    if (!ToAnsi(text, &e.bytes)) r.Fail("dialog initialisation text must be in the Windows-1252 code page");
    entries.push_back(std::move(e));
  }
  return LayOutDlgInit(entries);
}

}  // namespace

// Dialog and dialogex share one resource type, and the keyword only chooses the extended layout.
bool ParseUiStatement(const std::string& keyword, Cursor& cursor, int line, std::vector<Resource>& out) {
  std::string word = Lower(keyword);
  uint32_t type = 0;
  if (word == "dialog" || word == "dialogex") type = kTypeDialog;
  else if (word == "menu") type = kTypeMenu;
  else if (word == "accelerators") type = kTypeAccelerator;
  else if (word == "dlginit") type = kTypeDlgInit;
  // No token is consumed when the keyword is not one of these statements.
  if (!type) return false;
  Resource r;
  r.type = ResourceId::Number(type);
  // The name is read before the body, so each parser starts on the token after the name.
  r.name = cursor.Name();
  r.line = line;
  Reader reader(cursor);
  if (type == kTypeDialog) r.data = Dialog(reader, word == "dialogex");
  else if (type == kTypeMenu) r.data = LayOutMenu(MenuBody(reader, 0));
  else if (type == kTypeAccelerator) r.data = Accelerators(reader);
  else r.data = DlgInit(reader);
  // The resource is appended only after its whole body has parsed; a Fail leaves `out` unchanged.
  out.push_back(std::move(r));
  return true;
}

}  // namespace rescomp
