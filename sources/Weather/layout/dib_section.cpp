#include "dib_section.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace qor::layout {
namespace {

struct Section {
  DibDescription description;
  std::unique_ptr<BYTE[]> bits;
};

struct SectionTable {
  std::mutex lock;
  std::map<DWORD, Section> sections;
  DWORD next = 0x00B10000;
};

SectionTable& Table() {
  static SectionTable* table = new SectionTable;  // outlives static buffers destroyed at exit
  return *table;
}

}  // namespace

HBITMAP CreateDibSection(const DibDescription& description, BYTE** bits) {
  if (bits) *bits = nullptr;
  const int bpp = description.bpp;
  if (description.width <= 0 || description.height <= 0) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  const long long bytes = static_cast<long long>(DibStride(description.width, bpp)) * description.height;
  if (description.width > 0x7FFF || description.height > 0x7FFF || bytes > (1LL << 30)) return nullptr;
  Section section;
  section.description = description;
  section.bits.reset(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]);
  if (!section.bits) return nullptr;
  std::memset(section.bits.get(), 0, static_cast<size_t>(bytes));
  BYTE* memory = section.bits.get();
  SectionTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const DWORD handle = table.next++;
  table.sections.emplace(handle, std::move(section));
  if (bits) *bits = memory;
  return static_cast<HBITMAP>(ULongToHandle(handle));
}

bool QueryDibSection(HBITMAP bitmap, DibDescription* description, BYTE** bits) {
  SectionTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.sections.find(HandleToULong(bitmap));
  if (it == table.sections.end()) return false;
  if (description) *description = it->second.description;
  if (bits) *bits = it->second.bits.get();
  return true;
}

bool DeleteDibSection(HBITMAP bitmap) {
  SectionTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.sections.erase(HandleToULong(bitmap)) != 0;
}

}  // namespace qor::layout
