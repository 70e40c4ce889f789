#include "curl_library.h"

#include <win/system_library.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace qor::net {

namespace {

struct LoadResult {
  CurlCalls calls;
  bool loaded = false;
  std::string error;
};

template <typename Call>
bool Find(void* library, const char* name, Call& call, std::string& error) {
  return qor::device::FindSystemCall(library, "libcurl", name, call, error);
}

LoadResult LoadAndSetUp() {
  LoadResult result;
  if (!LoadCurlCalls(CurlLibraryName(), result.calls, result.error)) return result;
  CURLcode code = result.calls.global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) {
    result.error = std::string("libcurl could not be set up (error ") + std::to_string(code) + ")";
    return result;
  }
  result.loaded = true;
  return result;
}

// Loads and sets up libcurl on a thread of its own that then sleeps until the process ends: set
// up on a worker that runs transfers and then ends, the TLS library keeps that thread's error
// record, which nothing gives back. The thread takes no signals, so it never takes one meant for
// the program's own threads.
LoadResult LoadOnKeeperThread() {
  std::promise<LoadResult> promise;
  std::future<LoadResult> future = promise.get_future();
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    std::thread keeper([&promise] {
      promise.set_value(LoadAndSetUp());
      for (;;) pause();
    });
    keeper.detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    LoadResult failed;
    failed.error = "no thread could be started to load libcurl on";
    return failed;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return future.get();
}

}  // namespace

const char* CurlLibraryName() { return QOR_CURL_LIBRARY_NAME; }

bool LoadCurlCalls(const char* libraryName, CurlCalls& calls, std::string& error) {
  void* library = qor::device::OpenSystemLibrary(libraryName, "libcurl", error);
  if (!library) return false;
  // Never closed: libcurl's set-up lasts as long as the process.
  return Find(library, "curl_global_init", calls.global_init, error) &&
         Find(library, "curl_easy_init", calls.easy_init, error) &&
         Find(library, "curl_easy_setopt", calls.easy_setopt, error) &&
         Find(library, "curl_easy_getinfo", calls.easy_getinfo, error) &&
         Find(library, "curl_easy_pause", calls.easy_pause, error) &&
         Find(library, "curl_easy_cleanup", calls.easy_cleanup, error) &&
         Find(library, "curl_multi_init", calls.multi_init, error) &&
         Find(library, "curl_multi_add_handle", calls.multi_add_handle, error) &&
         Find(library, "curl_multi_remove_handle", calls.multi_remove_handle, error) &&
         Find(library, "curl_multi_perform", calls.multi_perform, error) &&
         Find(library, "curl_multi_info_read", calls.multi_info_read, error) &&
         Find(library, "curl_multi_poll", calls.multi_poll, error) &&
         Find(library, "curl_multi_wakeup", calls.multi_wakeup, error) &&
         Find(library, "curl_multi_cleanup", calls.multi_cleanup, error) &&
         Find(library, "curl_slist_append", calls.slist_append, error) &&
         Find(library, "curl_slist_free_all", calls.slist_free_all, error);
}

const CurlCalls* LoadedCurl(std::string& error) {
  static const LoadResult result = LoadOnKeeperThread();
  if (!result.loaded) {
    error = result.error;
    return nullptr;
  }
  return &result.calls;
}

}  // namespace qor::net
