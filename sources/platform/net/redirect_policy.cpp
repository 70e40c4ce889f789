/*
 * Decides whether a redirect would take the request from https to plain http by comparing, without
 * case, the current URL's scheme with the scheme of the location after its leading blanks.
 */
#include "redirect_policy.h"

#include <strings.h>

namespace qor::net {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

}  // namespace

bool RedirectLeavesTls(std::string_view currentUrl, std::string_view location) {
  return StartsWithNoCase(currentUrl, "https:") && StartsWithNoCase(TrimmedLeft(location), "http:");
}

}  // namespace qor::net
