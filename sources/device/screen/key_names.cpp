/*
 * Maps a device key name to its virtual-key number. The name is lowercased and looked up in a
 * fixed table. If it is not there, it is taken as one letter or digit, and failing that it is
 * parsed as a number; a name that fits none of these gives 0.
 */
#include "key_names.h"

#include <cctype>
#include <cstdlib>

namespace qor::screen {
namespace {

struct Named {
  const char* name;
  unsigned vk;
};

// The device's virtual-key numbers.
constexpr Named kKeys[] = {
    {"left", 0x25},     {"up", 0x26},       {"right", 0x27},    {"down", 0x28},  {"action", 0x0D},
    {"return", 0x0D},   {"enter", 0x0D},    {"softkey1", 0x70}, {"f1", 0x70},    {"softkey2", 0x71},
    {"f2", 0x71},       {"back", 0x1B},     {"escape", 0x1B},   {"backspace", 0x08}, {"tab", 0x09},
    {"space", 0x20},    {"home", 0x24},     {"end", 0x23},      {"delete", 0x2E},  {"shift", 0x10},
    {"ctrl", 0x11},     {"pageup", 0x21},   {"pagedown", 0x22},
};

}  // namespace

unsigned VirtualKeyByName(const std::string& name) {
  if (name.empty()) return 0;
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Several names share one number (action, return and enter all give 0x0D), so the search is by
  // name only and the first match wins.
  for (const Named& k : kKeys)
    if (lower == k.name) return k.vk;
  // One letter gives its capital's code, so "q" and "Q" both give 'Q'. One digit gives its own
  // character code, so "0" gives '0' and never reaches the number parse.
  if (lower.size() == 1 && std::isalpha(static_cast<unsigned char>(lower[0])))
    return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(lower[0])));
  if (lower.size() == 1 && std::isdigit(static_cast<unsigned char>(lower[0]))) return static_cast<unsigned>(lower[0]);
  char* end = nullptr;
  // Base 0 reads "0x70" as hex and "112" as decimal. The end pointer must reach the string's end,
  // so "12abc" gives 0; 0 and anything from 0xFF up are refused.
  const unsigned long number = std::strtoul(lower.c_str(), &end, 0);
  if (end && *end == 0 && number > 0 && number < 0xFF) return static_cast<unsigned>(number);
  return 0;
}

}  // namespace qor::screen
