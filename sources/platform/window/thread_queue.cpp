#include "thread_queue.h"

#include "local_windows.h"
#include "shared_counters.h"
#include "transport.h"

#include <win/kernel.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <unordered_map>

namespace qor::window {
namespace {

std::mutex g_queuesLock;
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
  return *queues;
}

// The thread's queue takes nothing more: waiting senders get 0, windows are forgotten.
void EndQueue(ThreadQueue& queue) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  std::shared_ptr<RouteSet> routes;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.alive = false;
    pending.swap(queue.sent);
    queue.timers.clear();
    CountInputDone(queue.input.size() + queue.inputInHand);  // never to be handled now
    queue.input.clear();
    queue.inputInHand = 0;
    routes.swap(queue.routes);
  }
  if (routes) AbandonRoutes(*routes);
  for (auto& message : pending) Reply(*message, 0, false);
  ForgetWindowsOfThread(queue.ThreadId());
}

// Ends the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    EndQueue(*queue);
    std::lock_guard<std::mutex> guard(g_queuesLock);
    Queues().erase(queue->ThreadId());
  }
};

// TerminateThread cannot stop a thread here. Its windows go at once, as when a thread ends (they
// stop answering), and its message loop is told to end so that the thread leaves soon.
void EndTerminatedThread(DWORD threadId) {
  auto queue = FindQueue(threadId);
  if (!queue) return;
  EndQueue(*queue);
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->terminated = true;
  }
  queue->Wake();
}

struct TerminationHook {
  TerminationHook() { qor::kernel::OnThreadTerminated(&EndTerminatedThread); }
} g_terminationHook;

thread_local QueueHolder t_holder;
thread_local std::vector<SentMessage*> t_handling;

}  // namespace

void Reply(SentMessage& message, LRESULT result, bool delivered) {
  if (message.replied.exchange(true)) return;
  if (message.connection) {
    SendReply(*message.connection, message.request, result, delivered);
    return;
  }
  message.result = result;
  message.delivered = delivered;
  message.done.store(true);
  if (message.waiter) message.waiter->Wake();
}

ThreadQueue::ThreadQueue(DWORD threadId)
    : threadId_(threadId), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ThreadQueue::~ThreadQueue() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

void ThreadQueue::Wake() {
  // The queue's own thread is not waiting, and every wait looks at the queue after clearing
  // the wake-up and before it sleeps: only other threads need to write it.
  if (threadId_ == CurrentThreadId()) return;
  // While the flag is up, the thread has not looked at the queue since an earlier Wake wrote
  // the descriptor, and will see this one's message when it looks (it takes the flag down with
  // an exchange that sees what came before the flag went up).
  if (woken_.exchange(true, std::memory_order_acq_rel)) return;
  uint64_t one = 1;
  ssize_t n = write(wakeFd_, &one, sizeof one);
  (void)n;
}

void ThreadQueue::ClearWake() {
  // The descriptor itself is emptied by the wait that finds it readable; a write that lands
  // after this look only makes the next wait return at once, to look again.
  woken_.exchange(false, std::memory_order_acq_rel);
}

void ThreadQueue::DrainWakeFd() {
  uint64_t value;
  ssize_t n = read(wakeFd_, &value, sizeof value);
  (void)n;
}

bool ThreadQueue::Post(const MSG& msg) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!alive) return false;
    if (posted.size() >= kMostWaitingMessages) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return false;
    }
    posted.push_back(msg);
    arrived |= QS_POSTMESSAGE;
  }
  Wake();
  return true;
}

bool ThreadQueue::PostInput(const MSG& msg, uint32_t modifiers) {
  if (!IsInputMessage(msg.message)) return false;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!alive || input.size() >= kMostWaitingMessages) return false;
    input.push_back(Input{msg, modifiers});
    arrived |= (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ? QS_KEY
               : msg.message == WM_MOUSEMOVE                              ? QS_MOUSEMOVE
               : msg.message == WM_HELP                                   ? QS_POSTMESSAGE
                                                                          : QS_MOUSEBUTTON;
  }
  Wake();
  return true;
}

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         message == WM_NCLBUTTONDOWN || message == WM_HELP;
}

bool ThreadQueue::Send(std::shared_ptr<SentMessage> message) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!alive || sent.size() >= kMostWaitingMessages) return false;
    sent.push_back(std::move(message));
    arrived |= QS_SENDMESSAGE;
  }
  Wake();
  return true;
}

DWORD CurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(gettid());
  return id;
}

uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

std::shared_ptr<ThreadQueue> CurrentQueuePtr() {
  if (!t_holder.queue) {
    auto queue = std::make_shared<ThreadQueue>(CurrentThreadId());
    {
      std::lock_guard<std::mutex> guard(g_queuesLock);
      Queues()[queue->ThreadId()] = queue;
    }
    t_holder.queue = queue;
  }
  // Other processes reach this thread through the process's listener.
  EnsureListener();
  return t_holder.queue;
}

ThreadQueue& CurrentQueue() { return *CurrentQueuePtr(); }

std::shared_ptr<ThreadQueue> FindQueue(DWORD threadId) {
  std::lock_guard<std::mutex> guard(g_queuesLock);
  auto it = Queues().find(threadId);
  return it == Queues().end() ? nullptr : it->second;
}

void HandleSentMessages(ThreadQueue& queue) {
  for (;;) {
    std::shared_ptr<SentMessage> message;
    {
      std::lock_guard<std::mutex> guard(queue.lock);
      if (queue.sent.empty()) return;
      message = std::move(queue.sent.front());
      queue.sent.pop_front();
    }
    // The sender waits for an answer even when the window procedure throws.
    struct Handling {
      SentMessage& message;
      explicit Handling(SentMessage& m) : message(m) { t_handling.push_back(&m); }
      ~Handling() {
        t_handling.pop_back();
        Reply(message, 0, false);  // ignored when answered already
      }
    } handling(*message);
    bool found = false;
    LRESULT result = DeliverToWindow(message->hwnd, message->message, message->wParam, message->lParam, &found);
    Reply(*message, result, found);
  }
}

WaitEnd WaitOnce(ThreadQueue& queue, int fd, uint64_t deadline) {
  int timeout = -1;
  if (deadline) {
    uint64_t now = NowMs();
    if (now >= deadline) return WaitEnd::TimedOut;
    timeout = static_cast<int>(std::min<uint64_t>(deadline - now, 1u << 30));
  }
  // The connections that brought this thread its sends are read here while it waits, not by the
  // listener: a send to a waiting thread wakes it alone, not the listener and then it.
  std::shared_ptr<RouteSet> routes;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    routes = queue.routes;
  }
  pollfd fds[3] = {{queue.WakeFd(), POLLIN, 0}, {fd, POLLIN, 0}, {routes ? TakeRoutes(*routes) : -1, POLLIN, 0}};
  int n = poll(fds, 3, timeout);  // poll passes over the entries of -1
  queue.wokeAt = NowMs();
  if (routes) {
    if (n > 0 && fds[2].revents) ServeRouteSet(*routes);
    ReturnRoutes(*routes);
  }
  if (n == 0) return WaitEnd::TimedOut;
  if (n > 0 && fds[0].revents) queue.DrainWakeFd();
  if (n > 0 && fd >= 0 && fds[1].revents) return WaitEnd::FdReady;
  return WaitEnd::Done;
}

SentMessage* CurrentSentMessage() { return t_handling.empty() ? nullptr : t_handling.back(); }

}  // namespace qor::window
