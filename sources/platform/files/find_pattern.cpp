/*
 * Matches device file names against '*' and '?' patterns without regard to case. MatchesPattern
 * tries the pattern as given; when the pattern ends in ".*" and the name has no dot, it tries
 * again without that ending.
 */
#include "find_pattern.h"

#include <win/device_paths.h>

namespace qor::files {
namespace {

bool Glob(std::u16string_view name, std::u16string_view pattern) {
  // Iterative matcher with one backtrack point for the last '*'.
  size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    // On a mismatch after a '*', that star swallows one more name character and matching resumes
    // just after it. For example, "a*c" against "abcc" first pairs c with the first c, then fails
    // at the end, and retries with the star taking "bc".
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || qor::device::FoldCase(pattern[p]) == qor::device::FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
  if (Glob(name, pattern)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" && name.find(u'.') == std::u16string_view::npos)
    return Glob(name, pattern.substr(0, pattern.size() - 2));
  return false;
}

}  // namespace qor::files
