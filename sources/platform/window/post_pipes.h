// The pipes other processes post through. A sender makes one pipe for each process it posts to
// and hands its read end over a connection (kPostPipe); after that its posts, thread posts and
// input go into the pipe. What a pipe holds is in the system, not in the sender: it stays
// readable here after the sender has ended, however it ended, so a post the sender's pipe took
// is delivered while this process lives.
//
// Nothing of a pipe is trusted: each frame is checked as a connection's would be, a pipe that
// carries anything but posts ends, and the read end is opened again as this process's own, so a
// sender that kept a copy cannot make the listener's reads wait.
#pragma once

#include "wire.h"

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace qor::window {

// What became of a post handed to the threads of this process.
enum class Taken {
  Queued,
  Full,     // the thread's queue holds all it may: the post waits in the pipe until it has room
  Dropped,  // no such window or thread, or a message another process may not post
};

class PostPipes {
 public:
  using Deliver = std::function<Taken(const Frame& frame)>;
  explicit PostPipes(Deliver deliver) : deliver_(std::move(deliver)) {}
  ~PostPipes();
  PostPipes(const PostPipes&) = delete;
  PostPipes& operator=(const PostPipes&) = delete;

  // Takes the read end that process `maker` handed over (closed when it is not a pipe).
  void Adopt(int fd, pid_t maker);
  // Appends one entry per pipe to `fds` (descriptor -1 for a pipe not to be read now); Service
  // then takes those entries, in the same order, once poll has filled them in.
  void Watch(std::vector<pollfd>& fds) const;
  // `watched` pipes were given to poll; any adopted since are read as well.
  void Service(const pollfd* fds, size_t watched);
  // Whether a post waits for room in a thread's queue: the listener then comes back within
  // kRetryMs, as nothing else tells it when the thread has taken messages.
  bool Holding() const;
  static constexpr int kRetryMs = 10;

  size_t Count() const { return pipes_.size(); }

 private:
  struct Pipe {
    int fd = -1;
    pid_t maker = 0;
    unsigned char partial[sizeof(Frame)];
    size_t partialHave = 0;
    std::deque<Frame> held;  // read, waiting for room in their thread's queue
    bool ended = false;      // every sender let go: gone once what it held is delivered
  };
  // False when the pipe is finished (ended and delivered, or it broke the rules).
  bool Read(Pipe& pipe);
  bool Hand(Pipe& pipe, const Frame& frame);
  void DeliverHeld(Pipe& pipe);
  static bool Unread(const Pipe& pipe);
  // Keeps a sender to a few pipes, and lets go of pipes with nothing in them whose maker has
  // ended once many are held.
  void MakeRoomFor(pid_t maker);

  Deliver deliver_;
  std::vector<Pipe> pipes_;
};

}  // namespace qor::window
