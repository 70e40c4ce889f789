// An IWeatherClient that writes down what the service sends, in order, and lets a test wait for
// a line to appear: "notice N" and "data <request id> <status> <item count>".
#pragma once

#include <windows.h>

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "interfaces/IWeatherClient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CRecordingClient final : public CComRefCount<CComQueryInterface<IWeatherClient, IID_IWeatherClient>> {
 public:
  HRESULT OnWeatherData(IWeatherData* data) override {
    Add("data " + std::to_string(data->GetRequestId()) + " " + std::to_string(data->GetStatus()) + " " +
        std::to_string(data->GetCount()));
    return S_OK;
  }
  HRESULT OnNotice(INT32 notice) override {
    Add("notice " + std::to_string(notice));
    return S_OK;
  }

  // True once `line` has been seen (counting from the start), false after the time limit.
  bool WaitFor(const std::string& line, int timeoutMs = 20000) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    });
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.clear();
  }

 private:
  void Add(std::string line) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_lines.push_back(std::move(line));
    }
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};
