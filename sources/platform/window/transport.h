// Messages between processes of one device. Each process listens on one local socket under the
// device's run/ folder; a listener thread reads what other processes send and queues it to the
// owning thread, which reads the connections that bring it sends itself while it waits
// (incoming.h). A sending thread keeps one connection per target process, writes the message
// and waits on that connection for the answer, which the handling thread writes back directly.
// The bytes of a large WM_COPYDATA go through a memory file kept with the connection
// (payload_arena.h) rather than through the socket.
#pragma once

#include <win/window.h>

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace qor::window {

struct Connection {
  explicit Connection(int descriptor) : fd(descriptor) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int fd;
  std::mutex writeLock;
  // Sends taken from it that have not been answered yet.
  std::atomic<int> unanswered{0};
  // The listener takes nothing more from it: sends that still come are answered busy.
  std::atomic<bool> refusing{false};
};

// Starts this process's listener for the current device when it is not running yet.
void EnsureListener();

// The connections that brought a thread its sends, which it reads itself while it waits
// (incoming.h).
struct RouteSet;
// Takes the set from the listener for the length of a wait: the descriptor to watch, or -1 when
// its listener has ended. Every taking is followed by ReturnRoutes.
int TakeRoutes(RouteSet& set);
// Reads the connections of the set that have something, as the listener would; never waits.
void ServeRouteSet(RouteSet& set);
void ReturnRoutes(RouteSet& set);
// The set's thread ended: the listener reads its connections again.
void AbandonRoutes(RouteSet& set);

void SendReply(Connection& connection, uint64_t request, LRESULT result, bool delivered);
// Answers a send this process will not take now (kBusy).
void SendBusy(Connection& connection, uint64_t request);

// Busy: the process holds as many connections from the sender as it may, all in use.
enum class RemoteResult { Answered, NoWindow, TimedOut, Busy };
// Sends a message to a window of process `pid` and waits for the answer (timeoutMs 0: no limit).
// `copyData` is the COPYDATASTRUCT of a WM_COPYDATA, whose bytes travel with the message.
RemoteResult RemoteSend(pid_t pid, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                        const COPYDATASTRUCT* copyData, UINT timeoutMs, LRESULT* result);
// Room in the memory file of this thread's connection to process `pid` for a WM_COPYDATA of
// `bytes` to be built in, so that the send leaves it where it is (*room is empty when there is
// none: no connection yet, a send of this thread waits on it, or the size takes the socket). The
// room stays mapped while the result is held; only this thread may send from it.
std::shared_ptr<void> LendArena(pid_t pid, size_t bytes, std::span<unsigned char>* room);
// The process of a window of another process, or 0 (a window of this process, or none).
pid_t ProcessOfRemoteWindow(HWND hwnd);

// Posts never wait. A post taken is in a pipe the peer holds (post_queue.cpp), where it outlives
// this process; they fail at once with ERROR_NOT_ENOUGH_QUOTA while the pipe is full (a peer
// that does not read, with kMostWaitingPostBytes waiting) or the peer takes no connection now,
// and with ERROR_INVALID_WINDOW_HANDLE when there is no peer.
inline constexpr size_t kMostWaitingPostBytes = 1u << 20;
bool RemotePost(pid_t pid, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool RemotePostThread(pid_t pid, DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Queues pen or key input to a thread of process `pid` (msg.hwnd null: the thread's focus window).
bool RemoteInput(pid_t pid, DWORD threadId, const MSG& msg, uint32_t modifiers);

struct Frame;
// Queues a post, thread post or input frame for process `pid` (post_queue.cpp); false with the
// last error set when it cannot go.
bool PostFrame(pid_t pid, const Frame& frame);

// Messages whose parameters point into the sender's memory cannot reach another process.
bool CarriesPointer(UINT message, LPARAM lParam);

}  // namespace qor::window
