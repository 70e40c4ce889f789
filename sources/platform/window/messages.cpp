// Sending, posting and retrieving messages.
#include "device_state.h"
#include "hot_keys.h"
#include "input_routing.h"
#include "local_windows.h"
#include "shared_counters.h"
#include "transport.h"
#include "window_lookup.h"

#include <win/kernel.h>
#include <win/screen_link.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qor::window {
namespace {

thread_local LONG t_messageTime = 0;
thread_local DWORD t_messagePos = 0;
thread_local bool t_handlingKey = false;  // DispatchMessage is handing a key to its window

void NoteTaken(const MSG& msg) {
  t_messageTime = static_cast<LONG>(msg.time);
  t_messagePos = MAKELONG(static_cast<WORD>(msg.pt.x), static_cast<WORD>(msg.pt.y));
}

HWND ThreadMessagesOnly() { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)); }

bool Matches(HWND hwnd, UINT message, HWND filter, UINT filterMin, UINT filterMax) {
  if (filter == ThreadMessagesOnly()) {
    if (hwnd) return false;
  } else if (filter && hwnd != filter) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

// Where a window's messages go: its process, and when that is this one, its thread's queue.
// Remote windows' processes are remembered: handles are never reused, and a window that went
// away is forgotten when its process says so.
struct RemoteWindows {
  std::mutex lock;
  unsigned generation = 0;
  std::unordered_map<uint32_t, pid_t> pids;
};
RemoteWindows& Remotes() {
  static auto* remotes = new RemoteWindows;
  return *remotes;
}

pid_t RemotePid(uint32_t hwnd) {
  auto& remotes = Remotes();
  {
    std::lock_guard<std::mutex> guard(remotes.lock);
    if (remotes.generation != CurrentGeneration()) {
      remotes.pids.clear();
      remotes.generation = CurrentGeneration();
    }
    auto it = remotes.pids.find(hwnd);
    if (it != remotes.pids.end()) return it->second;
  }
  auto record = ReadWindowRecord(hwnd);
  if (!record || record->pid == getpid()) return 0;
  std::lock_guard<std::mutex> guard(remotes.lock);
  remotes.pids[hwnd] = record->pid;
  return record->pid;
}

void ForgetRemote(uint32_t hwnd) {
  auto& remotes = Remotes();
  std::lock_guard<std::mutex> guard(remotes.lock);
  remotes.pids.erase(hwnd);
}

std::vector<HWND> TopLevelWindows() {
  auto records = ReadAllWindowRecords();
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.z > b.z; });
  std::vector<HWND> windows;
  for (const auto& r : records)
    if (!(r.style & WS_CHILD)) windows.push_back(ToHwnd(r.hwnd));
  return windows;
}

// Busy: the receiving process takes no more from this one now (it holds as many of its
// connections as it may, all in use).
enum class SendEnd { Answered, Failed, TimedOut, Busy };

SendEnd SendOne(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT* result) {
  *result = 0;
  std::shared_ptr<ThreadQueue> target;
  bool own = false;
  WNDPROC ownProc = nullptr;
  {
    // One look under the lock: a window of this thread (most sends: notifications to a parent)
    // is called straight away.
    std::lock_guard<std::mutex> guard(LocalLock());
    if (LocalWindow* window = PeekLocalWindowLocked(FromHwnd(hwnd))) {
      own = window->record.tid == CurrentThreadId() && !window->queue.expired();
      if (own) ownProc = window->proc;
      else target = window->queue.lock();
    }
  }
  if (own) {
    if (!ownProc) return SendEnd::Failed;
    *result = CallWindowOfThisThread(ownProc, hwnd, message, wParam, lParam);
    return SendEnd::Answered;
  }
  if (target) {
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->waiter = CurrentQueuePtr();
    if (!target->Send(sent)) return SendEnd::Failed;
    uint64_t deadline = timeoutMs ? NowMs() + timeoutMs : 0;
    WaitEnd end = WaitHandlingSent(*sent->waiter, [&] { return sent->done.load(); }, -1, deadline);
    if (end == WaitEnd::TimedOut) return SendEnd::TimedOut;
    *result = sent->result;
    return sent->delivered ? SendEnd::Answered : SendEnd::Failed;
  }

  uint32_t value = FromHwnd(hwnd);
  pid_t pid = RemotePid(value);
  if (!pid) return SendEnd::Failed;
  const COPYDATASTRUCT* copyData = nullptr;
  if (message == WM_COPYDATA) {
    copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!copyData || (copyData->cbData && !copyData->lpData)) return SendEnd::Failed;
  } else if (CarriesPointer(message, lParam)) {
    return SendEnd::Failed;
  }
  switch (RemoteSend(pid, hwnd, message, wParam, lParam, copyData, timeoutMs, result)) {
    case RemoteResult::Answered:
      return SendEnd::Answered;
    case RemoteResult::TimedOut:
      return SendEnd::TimedOut;
    case RemoteResult::Busy:
      return SendEnd::Busy;
    case RemoteResult::NoWindow:
      break;
  }
  ForgetRemote(value);
  return SendEnd::Failed;
}

SendEnd Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT* result) {
  if (hwnd != HWND_BROADCAST) return SendOne(hwnd, message, wParam, lParam, timeoutMs, result);
  for (HWND each : TopLevelWindows()) {
    LRESULT ignored;
    SendOne(each, message, wParam, lParam, timeoutMs, &ignored);
  }
  *result = 0;
  return SendEnd::Answered;
}

bool PostOne(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> target;
  if (auto window = FindLocalWindow(hwnd)) {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (!window->destroying) target = window->queue.lock();
  }
  if (target) return target->Post(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(NowMs()), {}});
  if (message == WM_COPYDATA || CarriesPointer(message, lParam)) return false;
  uint32_t value = FromHwnd(hwnd);
  pid_t pid = RemotePid(value);
  if (!pid) return false;
  if (RemotePost(pid, hwnd, message, wParam, lParam)) return true;
  ForgetRemote(value);
  return false;
}

// The process a thread belongs to (Linux thread ids are unique on the machine).
pid_t ProcessOfThread(DWORD threadId) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/status", threadId);
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Tgid:", 0) == 0) return static_cast<pid_t>(std::stol(line.substr(5)));
  return 0;
}

// A window of the thread that waits for WM_PAINT, parents before their children; forgets windows
// that need none any more. Called with the queue's lock held.
HWND WindowToPaint(ThreadQueue& queue, HWND filter) {
  std::lock_guard<std::mutex> guard(LocalLock());
  auto pending = [](const std::shared_ptr<LocalWindow>& w) {
    return w && !w->destroying && w->redraw && w->update.left < w->update.right && w->update.top < w->update.bottom;
  };
  auto& list = queue.needsPaint;
  list.erase(std::remove_if(list.begin(), list.end(), [&](HWND h) { return !pending(FindLocalWindowLocked(FromHwnd(h))); }),
             list.end());
  // A child of a hidden window draws nothing (it would draw over what shows): it waits until
  // its parent shows again.
  auto shown = [](std::shared_ptr<LocalWindow> w) {
    for (int depth = 0; w && depth < 64; ++depth) {
      if (!(w->record.style & WS_VISIBLE)) return false;
      if (!(w->record.style & WS_CHILD) || !w->record.parent) return true;
      w = FindLocalWindowLocked(w->record.parent);
    }
    return true;
  };
  for (HWND h : list) {
    auto w = FindLocalWindowLocked(FromHwnd(h));
    if (!shown(w)) continue;
    if (filter && filter != h) continue;
    bool parentFirst = (w->record.style & WS_CHILD) &&
                       std::find(list.begin(), list.end(), ToHwnd(w->record.parent)) != list.end() &&
                       (!filter || filter == ToHwnd(w->record.parent));
    if (parentFirst) {
      auto parent = FindLocalWindowLocked(w->record.parent);
      if (parent && (parent->record.style & WS_VISIBLE)) continue;
    }
    return h;
  }
  return nullptr;
}

// The next message for this thread that passes the filter; timers last and coalesced. Sets
// `nextTimer` to when the earliest matching timer is due (0: none).
bool TakeMessage(ThreadQueue& queue, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove,
                 uint64_t* nextTimer) {
  *nextTimer = 0;
  std::lock_guard<std::mutex> guard(queue.lock);
  queue.arrived = 0;  // GetQueueStatus's "new" kinds count from the last look at the queue
  // The thread asks again: the input it took last has been handled.
  CountInputDone(queue.inputInHand);
  queue.inputInHand = 0;
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!Matches(it->hwnd, it->message, filter, filterMin, filterMax)) continue;
    *out = *it;
    if (remove) queue.posted.erase(it);
    return true;
  }
  for (auto it = queue.input.begin(); it != queue.input.end();) {
    MSG msg = it->msg;
    if (msg.message == WM_HELP) {
      // The device asks the window in front for help: its active window, told what has the focus.
      msg.hwnd = queue.active ? queue.active : queue.focus;
      HELPINFO* help = ThreadHelpInfo();
      *help = HELPINFO{sizeof(HELPINFO), HELPINFO_WINDOW, 0, queue.focus ? queue.focus : msg.hwnd, 0, msg.pt};
      msg.wParam = 0;
      msg.lParam = reinterpret_cast<LPARAM>(help);
    } else if (!msg.hwnd) {
      // Keys go to the focus window the thread has when it takes them, or to a window of the
      // thread that holds them as a hot key.
      msg.hwnd = queue.focus ? queue.focus : queue.active;
      bool drop = false;
      if (TakeHotKey(queue.ThreadId(), &msg, &drop) && drop) {
        it = queue.input.erase(it);
        continue;
      }
    }
    if (!msg.hwnd) {
      it = queue.input.erase(it);
      CountInputDone(1);
      continue;
    }
    if (!Matches(msg.hwnd, msg.message, filter, filterMin, filterMax)) {
      ++it;
      continue;
    }
    *out = msg;
    if (remove) {
      // What GetKeyState answers from now on: the keys as they were when this was queued.
      queue.modifiersRead = it->modifiers;
      queue.inputRead = true;
      queue.input.erase(it);
      ++queue.inputInHand;
    }
    return true;
  }
  if (queue.quitPosted || queue.terminated) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, static_cast<DWORD>(NowMs()), {}};
    if (remove) queue.quitPosted = false;
    return true;
  }
  if (!queue.needsPaint.empty() && Matches(nullptr, WM_PAINT, nullptr, filterMin, filterMax)) {
    if (HWND paint = WindowToPaint(queue, filter)) {
      *out = MSG{paint, WM_PAINT, 0, 0, static_cast<DWORD>(NowMs()), {}};
      return true;  // it stays until the window validates itself
    }
  }
  uint64_t now = NowMs();
  Timer* due = nullptr;
  for (auto& timer : queue.timers) {
    if (!Matches(timer.hwnd, WM_TIMER, filter, filterMin, filterMax)) continue;
    if (timer.due <= now && (!due || timer.due < due->due)) due = &timer;
    if (!*nextTimer || timer.due < *nextTimer) *nextTimer = timer.due;
  }
  if (!due) return false;
  *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now), {}};
  if (remove) {
    // Timers due when the thread woke count their next interval from the wake, not from when each
    // is taken: two that fell due together stay together though the first one's handling takes
    // long, and the thread wakes once for both (counted from when it was taken, the second fell
    // due that much later each time, and the thread woke twice). One that fell due since counts
    // from its due time; none comes sooner than its interval after it fell due. Intervals missed
    // while the thread was busy collapse into this one message.
    const uint64_t base = std::max(queue.wokeAt, due->due);
    due->due = base + due->interval > now ? base + due->interval : now + due->interval;
  }
  return true;
}

// A help request's record names the focus control's identifier (looked up without the queue's
// lock).
void NoteHelp(const MSG& msg) {
  HELPINFO* help = ThreadHelpInfo();
  if (msg.message != WM_HELP || msg.lParam != reinterpret_cast<LPARAM>(help) || !help->hItemHandle) return;
  const HWND item = static_cast<HWND>(help->hItemHandle);
  help->iCtrlId = (GetWindowLongW(item, GWL_STYLE) & WS_CHILD) ? static_cast<int>(GetWindowLongPtrW(item, GWLP_ID)) : 0;
}

}  // namespace

pid_t ProcessOfRemoteWindow(HWND hwnd) { return RemotePid(FromHwnd(hwnd)); }

}  // namespace qor::window

using namespace qor::window;

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Send(hwnd, message, wParam, lParam, 0, &result) == SendEnd::Busy) SetLastError(ERROR_NOT_ENOUGH_QUOTA);
  return result;
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            PDWORD_PTR result) {
  (void)flags;
  LRESULT value = 0;
  // A limit of 0 would mean "no limit" below; the caller asked for an immediate answer.
  SendEnd end = Send(hwnd, message, wParam, lParam, timeoutMs ? timeoutMs : 1, &value);
  if (result) *result = static_cast<DWORD_PTR>(value);
  if (end == SendEnd::TimedOut) SetLastError(ERROR_TIMEOUT);
  if (end == SendEnd::Failed) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  if (end == SendEnd::Busy) SetLastError(ERROR_NOT_ENOUGH_QUOTA);
  return end == SendEnd::Answered ? 1 : 0;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageW(CurrentThreadId(), message, wParam, lParam);
  if (hwnd != HWND_BROADCAST) return PostOne(hwnd, message, wParam, lParam) ? TRUE : FALSE;
  for (HWND each : TopLevelWindows()) PostOne(each, message, wParam, lParam);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto queue = FindQueue(threadId))
    return queue->Post(MSG{nullptr, message, wParam, lParam, static_cast<DWORD>(NowMs()), {}}) ? TRUE : FALSE;
  pid_t pid = ProcessOfThread(threadId);
  if (!pid || pid == getpid() || message == WM_COPYDATA || CarriesPointer(message, lParam)) return FALSE;
  return RemotePostThread(pid, threadId, message, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& queue = CurrentQueue();
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.quitPosted = true;
    queue.quitCode = exitCode;
  }
  queue.Wake();
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  ThreadQueue& queue = CurrentQueue();
  for (;;) {
    queue.ClearWake();
    HandleSentMessages(queue);
    uint64_t nextTimer = 0;
    if (TakeMessage(queue, msg, hwnd, filterMin, filterMax, true, &nextTimer)) {
      NoteHelp(*msg);
      NoteTaken(*msg);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    WaitOnce(queue, -1, nextTimer);
  }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  ThreadQueue& queue = CurrentQueue();
  HandleSentMessages(queue);
  uint64_t nextTimer = 0;
  if (!TakeMessage(queue, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, &nextTimer)) return FALSE;
  NoteHelp(*msg);
  NoteTaken(*msg);
  return TRUE;
}

BOOL WaitMessage() {
  ThreadQueue& queue = CurrentQueue();
  MSG msg;
  uint64_t nextTimer = 0;
  queue.ClearWake();
  HandleSentMessages(queue);
  if (TakeMessage(queue, &msg, nullptr, 0, 0, false, &nextTimer)) return TRUE;
  WaitOnce(queue, -1, nextTimer);
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN || (msg->lParam & kCharactersApart)) return FALSE;
  WPARAM vk = msg->wParam;
  WCHAR ch = 0;
  // Ctrl with a letter types its control character, Shift a capital: as the keys were when the
  // key was pressed, not as they are by the time the program reads it.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (vk >= 'A' && vk <= 'Z')
    ch = static_cast<WCHAR>(control ? vk - 'A' + 1 : shift ? vk : vk - 'A' + 'a');
  else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
    ch = static_cast<WCHAR>(vk);
  else if (vk == VK_RETURN)
    ch = u'\r';
  else if (vk == VK_BACK)
    ch = 8;
  else if (vk == VK_ESCAPE)
    ch = 27;
  else if (vk == VK_TAB)
    ch = u'\t';
  if (!ch || !msg->hwnd) return FALSE;
  ThreadQueue& queue = CurrentQueue();
  MSG character = *msg;
  character.message = WM_CHAR;
  character.wParam = ch;
  {
    // Next in line, before whatever else is queued, as the character belongs to this key.
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.posted.push_front(character);
  }
  queue.Wake();
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    bool live = false;
    {
      ThreadQueue& queue = CurrentQueue();
      std::lock_guard<std::mutex> guard(queue.lock);
      for (const auto& timer : queue.timers)
        if (timer.hwnd == msg->hwnd && timer.id == msg->wParam && timer.proc == proc) live = true;
    }
    // A timer killed after its message was taken calls nothing.
    if (live) proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(NowMs()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  // Whether a key is being handled, for what the window does meanwhile (a menu it opens was
  // opened by a key); a message dispatched inside it says for itself.
  struct KeyScope {
    bool outer = t_handlingKey;
    explicit KeyScope(bool key) { t_handlingKey = key; }
    ~KeyScope() { t_handlingKey = outer; }
  } scope(msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST);
  return DeliverToWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam, nullptr);
}

bool qor::screen_link::HandlingKey() { return t_handlingKey; }

BOOL ReplyMessage(LRESULT result) {
  SentMessage* sent = CurrentSentMessage();
  if (!sent) return FALSE;
  Reply(*sent, result);
  return TRUE;
}

BOOL InSendMessage() { return CurrentSentMessage() ? TRUE : FALSE; }

LONG GetMessageTime() { return t_messageTime; }

DWORD GetMessagePos() { return t_messagePos; }
