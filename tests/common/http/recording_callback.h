// An IHttpClientCallback that keeps every event it gets and lets a test wait for the end.
#pragma once

#include "http/http_request.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace qor::test {

class RecordingCallback : public IHttpClientCallback {
 public:
  struct Event {
    DWORD result, id, event, value1, value2;
    std::string data;
  };

  // Refuse this event (0..2), or -1 to take all.
  explicit RecordingCallback(int refuseEvent = -1) : refuse_(refuseEvent) {}

  BOOL OnHttpEvent(DWORD result, DWORD id, DWORD event, DWORD value1, DWORD value2, const void* data,
                   DWORD size) override {
    std::lock_guard<std::mutex> guard(lock_);
    const char* bytes = static_cast<const char*>(data);
    events_.push_back(Event{result, id, event, value1, value2, bytes ? std::string(bytes, size) : std::string()});
    if (event == HTTP_EVENT_FINISHED) ++finished_;
    changed_.notify_all();
    return static_cast<int>(event) == refuse_ ? FALSE : TRUE;
  }

  // True once `count` requests of this callback have finished.
  bool WaitFinished(int count = 1, int ms = 30000) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return finished_ >= count; });
  }
  // True once any event arrived for `id`.
  bool WaitStarted(DWORD id, int ms = 30000) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] {
      for (const Event& e : events_)
        if (e.id == id) return true;
      return false;
    });
  }
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
  }
  std::vector<Event> EventsOf(DWORD id) const {
    std::vector<Event> of;
    for (const Event& e : Events())
      if (e.id == id) of.push_back(e);
    return of;
  }
  // The final status of `id`, or -1 when it has not finished.
  long Status(DWORD id) const {
    for (const Event& e : Events())
      if (e.id == id && e.event == HTTP_EVENT_FINISHED) return e.result;
    return -1;
  }
  std::string Body(DWORD id) const {
    std::string body;
    for (const Event& e : Events())
      if (e.id == id && e.event == HTTP_EVENT_CHUNK) body += e.data;
    return body;
  }
  std::vector<DWORD> FinishOrder() const {
    std::vector<DWORD> order;
    for (const Event& e : Events())
      if (e.event == HTTP_EVENT_FINISHED) order.push_back(e.id);
    return order;
  }

 private:
  int refuse_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  int finished_ = 0;
};

}  // namespace qor::test
