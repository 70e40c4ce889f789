// libcurl is loaded on the first transfer, not with the program: its own libraries (TLS,
// Kerberos, LDAP, compression...) would otherwise cost every program's start, also the start of
// programs that never download anything.
#pragma once

#include <curl/curl.h>

#include <string>

namespace qor::net {

// The libcurl calls the transfers use, found in the loaded library.
struct CurlCalls {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_pause) easy_pause = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The name libcurl is loaded by: the one the build found it under.
const char* CurlLibraryName();

// Opens `libraryName` and finds every call in it. False with `error` naming the library or the
// first call that is missing. Sets nothing up.
bool LoadCurlCalls(const char* libraryName, CurlCalls& calls, std::string& error);

// The process's libcurl, loaded and set up on first use: nullptr if it could not be, with the
// reason in `error`. Thread-safe; the load is tried once per process.
const CurlCalls* LoadedCurl(std::string& error);

}  // namespace qor::net
