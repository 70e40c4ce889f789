// One message queue per thread: posted messages, messages sent by other threads or processes,
// the quit request and the thread's timers. A queue is made the first time its thread uses the
// window functions, and ends with the thread; messages still waiting to be answered then get 0.
#pragma once

#include "transport_payload.h"

#include <win/window.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace qor::window {

class ThreadQueue;
struct Connection;
struct RouteSet;

// A message sent to a window of this thread that waits for its answer.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // WM_COPYDATA from another process: the copied bytes and the structure lParam points to.
  PayloadBytes payload;
  COPYDATASTRUCT copyData{};

  // The sender: a thread of this process waiting on `done`, or a thread of another process
  // waiting on `connection` for the answer to `request`.
  std::shared_ptr<ThreadQueue> waiter;
  std::atomic<bool> done{false};
  LRESULT result = 0;
  bool delivered = false;  // a window handled it
  std::shared_ptr<Connection> connection;
  uint64_t request = 0;

  std::atomic<bool> replied{false};
};

// Answers a sent message; later answers to the same message are ignored. `delivered` false
// tells the sender that no window handled it.
void Reply(SentMessage& message, LRESULT result, bool delivered = true);

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
};

// What one queue holds at most of each kind (posted, input, sent) that its thread has not taken
// yet, as on the device; past it a post fails with ERROR_NOT_ENOUGH_QUOTA.
inline constexpr size_t kMostWaitingMessages = 10000;

class ThreadQueue {
 public:
  explicit ThreadQueue(DWORD threadId);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  DWORD ThreadId() const { return threadId_; }
  // Wakes the thread from any wait in GetMessage, WaitMessage or SendMessage.
  void Wake();
  // Called by the queue's thread before it looks at the queue: a Wake from now on ends its next
  // wait. No system call unless a Wake came since the last look.
  void ClearWake();
  int WakeFd() const { return wakeFd_; }
  // Empties the wake-up descriptor once a wait found it readable.
  void DrainWakeFd();

  // Queue a message; false when the thread has ended or the queue is full.
  bool Post(const MSG& msg);
  bool Send(std::shared_ptr<SentMessage> message);
  // Pen and key input, taken after posted messages (msg.hwnd null: the focus window), with the
  // modifier keys held when it was queued (HeldModifiers).
  bool PostInput(const MSG& msg, uint32_t modifiers);

  // The connections from other processes that brought this thread its sends, which it reads
  // itself while it waits (WaitOnce) and the listener reads meanwhile: a message from another
  // process wakes only the thread it is for. Under `lock`; null until a send came.
  std::shared_ptr<RouteSet> routes;

  std::mutex lock;
  std::deque<MSG> posted;
  struct Input {
    MSG msg;
    uint32_t modifiers;
  };
  std::deque<Input> input;
  // The modifier keys held as of the input message the thread took last (GetKeyState), once it
  // has taken one.
  uint32_t modifiersRead = 0;
  bool inputRead = false;
  // Windows of this thread with an update region, painted when nothing else waits.
  std::vector<HWND> needsPaint;
  HWND active = nullptr;
  HWND focus = nullptr;
  DWORD arrived = 0;  // QS_* kinds queued since GetQueueStatus last asked
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quitPosted = false;
  // TerminateThread marked the thread ended: its loop gets WM_QUIT from now on.
  bool terminated = false;
  int quitCode = 0;
  bool alive = true;
  // Input messages the thread has taken and is handling until it next asks for a message.
  uint64_t inputInHand = 0;
  // When the thread last came out of a wait (NowMs), 0 before its first: the timers due by then
  // count their next interval from it. Only the queue's own thread waits, and reads it.
  uint64_t wokeAt = 0;

 private:
  DWORD threadId_;
  int wakeFd_;
  // A Wake since the thread last looked at the queue. Only the first Wake after a look writes
  // the descriptor; a thread that waits out a timer with nothing woken makes no system call but
  // its wait.
  std::atomic<bool> woken_{false};
};

// Pen and key messages, and the device's help request (WM_HELP, its record made by the thread
// that takes it), the only ones that come as input.
bool IsInputMessage(UINT message);

DWORD CurrentThreadId();
uint64_t NowMs();
// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueuePtr();
// The queue of a thread of this process, null when it has none.
std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId);

// Runs every sent message waiting for this thread.
void HandleSentMessages(ThreadQueue& queue);

// Waits for `done`, a readable `fd` (when not -1) or the deadline (0 = none), running messages
// sent to this thread meanwhile, so that two threads sending to each other do not deadlock.
enum class WaitEnd { Done, FdReady, TimedOut };
template <class Done>
WaitEnd WaitHandlingSent(ThreadQueue& queue, Done done, int fd, uint64_t deadline);
WaitEnd WaitOnce(ThreadQueue& queue, int fd, uint64_t deadline);

template <class Done>
WaitEnd WaitHandlingSent(ThreadQueue& queue, Done done, int fd, uint64_t deadline) {
  for (;;) {
    queue.ClearWake();
    HandleSentMessages(queue);
    if (done()) return WaitEnd::Done;
    WaitEnd end = WaitOnce(queue, fd, deadline);
    if (end != WaitEnd::Done) {
      if (done()) return WaitEnd::Done;
      return end;
    }
  }
}

// Sent-message state of the calling thread (InSendMessage, ReplyMessage).
SentMessage* CurrentSentMessage();

}  // namespace qor::window
