// Pieces of the command protocol tests: payloads written field by field, and a hidden window
// that records what reaches it (posted messages, or WM_COPYDATA sends with their bytes).
#pragma once

#include <win/kernel.h>
#include <win/window.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "window/hidden_window.h"

namespace qor::test {

class Payload {
 public:
  Payload& Int(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<uint8_t>(u >> shift));
    return *this;
  }
  Payload& String(const std::u16string& text) {
    Int(static_cast<int32_t>(text.size()));
    return Chars(text);
  }
  // Characters without their count.
  Payload& Chars(const std::u16string& text) {
    for (char16_t c : text) {
      m_bytes.push_back(static_cast<uint8_t>(c));
      m_bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return *this;
  }
  Payload& Raw(std::initializer_list<uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

inline COPYDATASTRUCT Command(ULONG_PTR command, const Payload& payload) {
  COPYDATASTRUCT cds{};
  cds.dwData = command;
  cds.cbData = static_cast<DWORD>(payload.Bytes().size());
  cds.lpData = payload.Bytes().empty() ? nullptr : const_cast<uint8_t*>(payload.Bytes().data());
  return cds;
}

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  ULONG_PTR dwData;
  std::vector<uint8_t> bytes;
  bool sendMutexHeld = false;  // by someone else while the data arrived (when probed)
};

// A hidden window that records every private message (WM_USER and above) and every WM_COPYDATA.
class RecordingWindow {
 public:
  explicit RecordingWindow(LPCWSTR className = nullptr) {
    m_window.SetMessageCallback(&OnMessage, this);
    m_window.SetCopyDataCallback(&OnCopyData, this);
    m_created = m_window.Create(className) != FALSE;
  }
  ~RecordingWindow() { m_window.Stop(); }

  bool Created() const { return m_created; }
  // From now on every WM_COPYDATA also notes whether the named mutex was held elsewhere.
  void ProbeMutex(LPCWSTR name) { m_probeMutex = name; }
  HWND Handle() const { return m_window.GetWindowHandle(); }
  void Stop() { m_window.Stop(); }

  // Waits until `count` records are there (or the time is up) and returns them all.
  std::vector<Received> WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait_for(lock, limit, [&] { return m_received.size() >= count; });
    return m_received;
  }
  // What arrived within a short while: for checking that nothing comes.
  std::vector<Received> Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) {
    std::this_thread::sleep_for(quiet);
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.clear();
  }

 private:
  static void OnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, void* context) {
    if (message < WM_USER) return;
    auto* self = static_cast<RecordingWindow*>(context);
    std::lock_guard<std::mutex> lock(self->m_lock);
    self->m_received.push_back(Received{message, wParam, lParam, 0, {}});
    self->m_changed.notify_all();
  }
  static LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context) {
    auto* self = static_cast<RecordingWindow*>(context);
    bool held = false;
    if (self->m_probeMutex != nullptr) {
      HANDLE mutex = CreateMutexW(nullptr, FALSE, self->m_probeMutex);
      const DWORD wait = WaitForSingleObject(mutex, 0);
      held = wait == WAIT_TIMEOUT;
      if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(mutex);
      CloseHandle(mutex);
    }
    std::lock_guard<std::mutex> lock(self->m_lock);
    const auto* begin = static_cast<const uint8_t*>(data->lpData);
    self->m_received.push_back(Received{WM_COPYDATA, reinterpret_cast<WPARAM>(sender), 0, data->dwData,
                                        begin != nullptr ? std::vector<uint8_t>(begin, begin + data->cbData)
                                                         : std::vector<uint8_t>{},
                                        held});
    self->m_changed.notify_all();
    return 1;
  }

  CHiddenWindow m_window;
  bool m_created = false;
  LPCWSTR m_probeMutex = nullptr;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Received> m_received;
};

}  // namespace qor::test
