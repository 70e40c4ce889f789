// Which redirects a transfer follows. Only http and https are followed (libcurl is told so);
// beyond that, an answer that came over https never sends the request on over plain http,
// where the next server or anyone on the way could read or change it.
#pragma once

#include <string_view>

namespace qor::net {

// True when following `location` from the answer at `currentUrl` would leave https for http.
// A relative location keeps the current scheme.
bool RedirectLeavesTls(std::string_view currentUrl, std::string_view location);

}  // namespace qor::net
