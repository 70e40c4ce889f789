/*
 * Reads a resource script from its path and turns its statements into a list of resources plus the
 * files they depend on. Run first loads #define values from the platform headers. It then pulls
 * tokens from a Lexer one at a time into token_ and dispatches each statement. String entries
 * gather in strings_ and become string-table resources only after the last statement. Defines,
 * names and token access are shared with ParseUiStatement through the Cursor overrides, and every
 * fault is thrown as a ScriptError.
 */
#include "script_parser.h"

#include "resource_builders.h"
#include "script_lexer.h"
#include "ui_statements.h"

#include <fstream>
#include <map>
#include <cctype>
#include <cstring>
#include <sstream>

namespace rescomp {

// Texts match when they are equal after folding only ASCII A-Z to lower case, so "About" equals
// "ABOUT" but other letters must match exactly. A number never equals a text.
bool ResourceId::operator==(const ResourceId& o) const {
  if (isNumber != o.isNumber) return false;
  if (isNumber) return number == o.number;
  if (text.size() != o.text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (fold(text[i]) != fold(o.text[i])) return false;
  }
  return true;
}

std::string ResourceId::Describe() const {
  if (isNumber) return std::to_string(number);
  std::string s;
  // Characters outside ASCII print as '?'. The result is only used in messages.
  for (char16_t c : text) s += c < 0x80 ? static_cast<char>(c) : '?';
  return "\"" + s + "\"";
}

namespace {

// An empty from means the top script itself, which has no including line to report.
std::string ReadText(const std::filesystem::path& file, const std::filesystem::path& from, int line) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (from.empty()) throw std::runtime_error("cannot read " + file.string());
    throw ScriptError(from, line, "cannot read " + file.string());
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::map<std::string, uint32_t>& TypeWords() {
  static const std::map<std::string, uint32_t> words = {
      {"CURSOR", kTypeCursor}, {"BITMAP", kTypeBitmap},     {"ICON", kTypeIcon},
      {"MENU", kTypeMenu},     {"DIALOG", kTypeDialog},     {"STRING", kTypeString},
      {"ACCELERATOR", kTypeAccelerator}, {"RCDATA", kTypeRcData}, {"GROUP_ICON", kTypeGroupIcon},
      {"VERSION", kTypeVersion}, {"HTML", kTypeHtml}, {"DLGINIT", kTypeDlgInit}};
  return words;
}

// Implements the Cursor calls so that ParseUiStatement can read tokens, defines and names through
// this parser.
class Parser : public Cursor {
 public:
  explicit Parser(const std::filesystem::path& scriptPath) : script_path_(scriptPath) {}

  Script Run() {
    script_.dependencies.push_back(script_path_);
    // The platform's own headers name the styles, keys and ids that scripts use.
    for (const char* header : {"window.h", "messages.h", "controls.h", "dialogs.h", "message_box.h", "menus.h"})
      Include(std::filesystem::path(QOR_PLATFORM_HEADERS) / header, 0);
    // The platform headers are read first, so a #define of the same name in the script or in its
    // headers replaces the platform value. lexer_ points at this local Lexer, which lives only
    // while Run executes.
    Lexer lexer(ReadText(script_path_, {}, 0), script_path_);
    lexer_ = &lexer;
    // Primes token_ with the first token. Each parse step inspects token_ and calls Advance once
    // the token is used.
    Advance();
    while (token_.kind != TokenKind::kEnd) Statement();
    // String entries are collected over the whole script, so the string-table resources come after
    // all the others.
    if (!strings_.empty()) {
      for (auto& r : BuildStringTable(strings_)) Add(std::move(r));
    }
    return std::move(script_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const override { throw ScriptError(script_path_, token_.line, message); }
  void Advance() override { token_ = lexer_->Next(); }
  const Token& Current() const override { return token_; }
  const std::map<std::string, uint32_t>& Defines() const override { return defines_; }
  ResourceId Name() override { return NameArgument(); }

  void Expect(TokenKind kind, const char* what) {
    if (token_.kind != kind) Fail(std::string("expected ") + what);
    Advance();
  }

  // Takes a quoted ASCII path. A relative path is resolved against the script's folder and
  // normalised, so "img/../logo.zip" becomes logo.zip in that folder.
  std::filesystem::path FileArgument() {
    if (token_.kind != TokenKind::kString) Fail("expected a file name in quotes");
    std::string utf8;
    for (char16_t c : token_.string) {
      if (c >= 0x80) Fail("file names must be ASCII");
      utf8 += static_cast<char>(c);
    }
    Advance();
    std::filesystem::path p(utf8);
    if (p.is_relative()) p = script_path_.parent_path() / p;
    return p.lexically_normal();
  }

  // A defined identifier becomes its number. Any other identifier becomes a named resource,
  // spelled as written.
  ResourceId NameArgument() {
    ResourceId id;
    if (token_.kind == TokenKind::kNumber) {
      if (token_.number > 0xFFFF) Fail("resource numbers run from 0 to 65535");
      id = ResourceId::Number(token_.number);
    } else if (token_.kind == TokenKind::kIdentifier) {
      auto d = defines_.find(token_.text);
      id = d != defines_.end() ? ResourceId::Number(d->second)
                               : ResourceId::Text(DecodeUtf8(token_.text, script_path_, token_.line));
    } else if (token_.kind == TokenKind::kString) {
      if (token_.string.empty()) Fail("a resource name cannot be empty");
      id = ResourceId::Text(token_.string);
    } else {
      Fail("expected a resource name");
    }
    Advance();
    return id;
  }

  // Type words are looked up before defines, so a define with the same name as a type word does
  // not change the type. Numbers and quoted types go through NameArgument and its checks.
  ResourceId TypeArgument() {
    if (token_.kind == TokenKind::kIdentifier) {
      auto w = TypeWords().find(token_.text);
      auto d = defines_.find(token_.text);
      if (w == TypeWords().end() && d == defines_.end())
        Fail("unknown resource type '" + token_.text + "' (put a named type in quotes)");
      ResourceId id = ResourceId::Number(w != TypeWords().end() ? w->second : d->second);
      Advance();
      return id;
    }
    return NameArgument();
  }

  // Scans every earlier resource. The same type with a name that is equal ignoring case is an
  // error, reported at the line of the later declaration.
  void Add(Resource r) {
    for (const auto& existing : script_.resources) {
      if (existing.type == r.type && existing.name == r.name)
        throw ScriptError(script_path_, r.line, "resource " + r.name.Describe() + " of type " + r.type.Describe() +
                                                    " declared twice");
    }
    script_.resources.push_back(std::move(r));
  }

  void Statement() {
    // The statement's first line is kept before advancing, so each resource and its errors point
    // at where the statement starts.
    int line = token_.line;
    if (token_.kind == TokenKind::kInclude) {
      Advance();
      Include(FileArgument(), line);
      return;
    }
    if (token_.kind == TokenKind::kDefine) {
      Advance();
      if (token_.kind != TokenKind::kIdentifier) Fail("expected a name after #define");
      std::string name = token_.text;
      Advance();
      if (token_.kind != TokenKind::kNumber) Fail("expected a number after #define " + name);
      // A later #define of the same name overwrites the earlier value. A negative number is stored
      // as its two's complement.
      defines_[name] = token_.number;
      Advance();
      return;
    }
    if (token_.kind != TokenKind::kIdentifier) Fail("expected a statement");
    std::string keyword = token_.text;
    Advance();
    if (keyword == "strings") {
      StringBlock();
    } else if (keyword == "rcdata") {
      ResourceId name = NameArgument();
      Resource r{ResourceId::Number(kTypeRcData), name, {}, line};
      // rcdata and resource store a FileSlice covering the whole file instead of copying its
      // bytes.
      r.data = WholeFile(Dependency(FileArgument()), script_path_, line);
      Add(std::move(r));
    } else if (keyword == "bitmap") {
      ResourceId name = NameArgument();
      Add(BuildBitmap(name, Dependency(FileArgument()), script_path_, line));
    } else if (keyword == "icon") {
      ResourceId name = NameArgument();
      // next_icon_image_ is passed by reference, so image numbering carries on across icon
      // statements.
      for (auto& r : BuildIcon(name, Dependency(FileArgument()), script_path_, line, next_icon_image_)) Add(std::move(r));
    } else if (keyword == "resource") {
      ResourceId type = TypeArgument();
      ResourceId name = NameArgument();
      // String tables come only from strings blocks, so type 6 is refused here.
      if (type.isNumber && type.number == kTypeString) Fail("declare strings in a strings block");
      Resource r{type, name, {}, line};
      r.data = WholeFile(Dependency(FileArgument()), script_path_, line);
      Add(std::move(r));
    } else {
      std::vector<Resource> declared;
      // Any other keyword goes to ParseUiStatement. A false result means the keyword is unknown
      // there too.
      if (!ParseUiStatement(keyword, *this, line, declared))
        throw ScriptError(script_path_, line, "unknown statement '" + keyword + "'");
      for (auto& r : declared) Add(std::move(r));
    }
  }

  void StringBlock() {
    Expect(TokenKind::kOpenBrace, "'{' after strings");
    // Each entry is an id followed by one or more adjacent strings, joined into one text: 101
    // "Error: " "%s" stores "Error: %s".
    while (token_.kind != TokenKind::kCloseBrace) {
      if (token_.kind == TokenKind::kEnd) Fail("strings block not closed");
      uint32_t id;
      if (token_.kind == TokenKind::kNumber) {
        id = token_.number;
      } else if (token_.kind == TokenKind::kIdentifier && defines_.count(token_.text)) {
        id = defines_[token_.text];
      } else {
        Fail("expected a string id (a number or a defined name)");
      }
      // The range is checked after resolving a define, so a defined id above 65535 also fails.
      if (id > 0xFFFF) Fail("string ids run from 0 to 65535");
      int line = token_.line;
      Advance();
      if (token_.kind != TokenKind::kString) Fail("expected the text of string " + std::to_string(id));
      std::u16string text;
      while (token_.kind == TokenKind::kString) {
        text += token_.string;
        Advance();
      }
      // Each text is stored with a 16-bit length, which limits it to 65535 UTF-16 units.
      if (text.size() > 0xFFFF) throw ScriptError(script_path_, line, "string " + std::to_string(id) + " too long");
      if (!strings_.emplace(id, std::move(text)).second)
        throw ScriptError(script_path_, line, "string " + std::to_string(id) + " declared twice");
    }
    Advance();
  }

  // Only numeric #define lines are taken. Every other line of the header is skipped.
  void Include(const std::filesystem::path& header, int line) {
    Dependency(header);
    std::istringstream lines(ReadText(header, script_path_, line));
    std::string text;
    while (std::getline(lines, text)) {
      std::string name;
      uint32_t value;
      if (ParseDefineLine(text, name, value)) defines_[name] = value;
    }
  }

  // "#define NAME 123" (also "( 0x7B )", a u/l suffix and a trailing comment); any other line
  // of a header is not for us.
  static bool ParseDefineLine(const std::string& line, std::string& name, uint32_t& value) {
    size_t i = 0;
    auto skipBlanks = [&] { while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i; };
    skipBlanks();
    if (i >= line.size() || line[i] != '#') return false;
    ++i;
    skipBlanks();
    if (line.compare(i, 6, "define") != 0) return false;
    i += 6;
    size_t before = i;
    skipBlanks();
    // At least one blank must follow "define", so a line like #defineX is not taken.
    if (i == before) return false;
    size_t start = i;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) ++i;
    if (i == start || std::isdigit(static_cast<unsigned char>(line[start]))) return false;
    name = line.substr(start, i - start);
    skipBlanks();
    bool paren = i < line.size() && line[i] == '(';
    if (paren) {
      ++i;
      skipBlanks();
    }
    int base = 10;
    // Example: #define IDC_OK ( 0x7BL ) // ok gives IDC_OK = 123.
    if (line.compare(i, 2, "0x") == 0 || line.compare(i, 2, "0X") == 0) {
      base = 16;
      i += 2;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < line.size(); ++i, ++digits) {
      char c = line[i];
      int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
              : (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) ? (std::tolower(c) - 'a' + 10) : -1;
      if (d < 0) break;
      v = v * base + static_cast<uint64_t>(d);
      // A value wider than 32 bits causes the whole line to be ignored instead of truncated.
      if (v > 0xFFFFFFFFull) return false;
    }
    // Also rejects lines such as #define F(x) x and negative values, where no digit follows the
    // name or the '('.
    if (digits == 0) return false;
    while (i < line.size() && std::strchr("uUlL", line[i])) ++i;
    skipBlanks();
    if (paren) {
      if (i >= line.size() || line[i] != ')') return false;
      ++i;
      skipBlanks();
    }
    // After the value, only the end of the line, a CR from CRLF files, or a comment may follow.
    // Anything else, such as an expression, rejects the line.
    if (i < line.size() && line[i] != '\r' && line.compare(i, 2, "//") != 0 && line.compare(i, 2, "/*") != 0) return false;
    value = static_cast<uint32_t>(v);
    return true;
  }

  // Returns its argument, so a path can be recorded and used in one expression.
  const std::filesystem::path& Dependency(const std::filesystem::path& p) {
    script_.dependencies.push_back(p);
    return p;
  }

  std::filesystem::path script_path_;
  Lexer* lexer_ = nullptr;
  Token token_;
  Script script_;
  std::map<std::string, uint32_t> defines_;
  std::map<uint32_t, std::u16string> strings_;
  // Icon image numbers start at 1 and are shared by every icon statement.
  uint32_t next_icon_image_ = 1;
};

}  // namespace

Script ParseScript(const std::filesystem::path& scriptPath) { return Parser(scriptPath).Run(); }

}  // namespace rescomp
