#include "source_writer.h"

#include <iomanip>

namespace rescomp {
namespace {

std::string CharLiteral(const std::u16string& text) {
  std::ostringstream s;
  s << "u\"";
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\' && c != u'?') {
      s << static_cast<char>(c);
    } else {
      s << "\\x" << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(c) << std::dec
        << "\" u\"";
    }
  }
  s << "\"";
  return s.str();
}

std::string AsmQuoted(const std::string& path) {
  std::string out = "\\\"";
  for (char c : path) {
    if (c == '"' || c == '\\') out += "\\\\\\";
    out += c;
  }
  return out + "\\\"";
}

void WriteBytes(std::ostream& out, const std::vector<unsigned char>& bytes) {
  out << "{";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n    ";
    out << static_cast<unsigned>(bytes[i]) << ",";
  }
  if (bytes.empty()) out << "0";  // no zero-length arrays
  out << "\n};\n";
}

}  // namespace

void WriteSource(const Script& script, const std::string& symbolPrefix, const std::filesystem::path& scriptPath,
                 std::ostream& out) {
  out << "// Compiled from " << scriptPath.filename().string() << " by rescomp; do not edit.\n"
      << "#include <win/resource_table.h>\n\n";
  std::vector<std::string> dataNames;
  for (size_t i = 0; i < script.resources.size(); ++i) {
    const Resource& r = script.resources[i];
    std::string name = symbolPrefix + "_" + std::to_string(i);
    dataNames.push_back(name);
    if (const auto* bytes = std::get_if<std::vector<unsigned char>>(&r.data)) {
      out << "alignas(4) static const unsigned char " << name << "[] = ";
      WriteBytes(out, *bytes);
    } else {
      const FileSlice& f = std::get<FileSlice>(r.data);
      out << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char " << name << "[];\n"
          << "__asm__(\".pushsection .rodata\\n.balign 16\\n.globl " << name << "\\n.hidden " << name << "\\n"
          << name << ":\\n.incbin " << AsmQuoted(std::filesystem::absolute(f.path).string()) << ", " << f.offset
          << ", " << f.size << "\\n.byte 0\\n.popsection\\n\");\n";
    }
  }
  out << "\nnamespace {\n\nconst qor::resources::Entry kEntries[] = {\n";
  for (size_t i = 0; i < script.resources.size(); ++i) {
    const Resource& r = script.resources[i];
    uint64_t size = std::holds_alternative<FileSlice>(r.data) ? std::get<FileSlice>(r.data).size
                                                              : std::get<std::vector<unsigned char>>(r.data).size();
    out << "    {" << (r.type.isNumber ? "nullptr" : CharLiteral(r.type.text)) << ", " << r.type.number << ", "
        << (r.name.isNumber ? "nullptr" : CharLiteral(r.name.text)) << ", " << r.name.number << ", "
        << dataNames[i] << ", " << size << "u},\n";
  }
  if (script.resources.empty()) out << "    {nullptr, 0, nullptr, 0, nullptr, 0},\n";
  out << "};\n\n"
      << "const qor::resources::Table kTable = {qor::resources::kTableVersion, " << script.resources.size()
      << "u, kEntries};\n\n"
      << "// Ties the table to whichever module this source is built into, while it is loaded.\n"
      << "struct Registration {\n"
      << "  Registration() { QorRegisterResources(&kTable); }\n"
      << "  ~Registration() { QorUnregisterResources(&kTable); }\n"
      << "} registration;\n\n"
      << "}  // namespace\n";
}

}  // namespace rescomp
