// Connections from other processes as this process reads them. The listener accepts them and
// reads them; a thread of this process that was sent a message on a connection reads that
// connection itself while it waits for messages (route_sets.cpp), so that a message to a waiting
// thread wakes that thread alone. Either way the same reader takes the frames, with the same
// checks and bounds, one reader at a time.
#pragma once

#include "frame_reader.h"
#include "payload_budget.h"
#include "thread_queue.h"
#include "transport.h"

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qor::window {

// What an entry of the listener's epoll set stands for: a connection, or a thread's route set.
struct Watched {
  explicit Watched(bool set) : isRouteSet(set) {}
  const bool isRouteSet;
};

struct RouteSet;

// What the listener of one device shares with the threads that read its connections. Kept open
// while anyone holds a connection or route set of that listener.
struct ListenerLink {
  ListenerLink(int epollSet, int attentionEvent) : epoll(epollSet), attention(attentionEvent) {}
  ~ListenerLink();
  ListenerLink(const ListenerLink&) = delete;
  ListenerLink& operator=(const ListenerLink&) = delete;
  // Tells the listener to look again at what waiting threads left it (a connection they found
  // ended, a pipe, a thread's routes when the thread ends).
  void Attend() const;
  // The listener's own epoll set: the connections it reads itself, and each thread's route set
  // while that thread is not waiting.
  const int epoll;
  const int attention;
  std::mutex lock;
  // The route sets made for this listener's connections; the listener lets go of each once its
  // thread has ended, and of all when it ends.
  std::vector<std::shared_ptr<RouteSet>> sets;
  bool ended = false;
};

struct Incoming;

// The connections one thread reads while it waits. Their own epoll set sits in the listener's,
// where the thread turns it off for the length of each wait: the listener reads them whenever
// the thread is busy.
struct RouteSet : Watched {
  RouteSet(std::shared_ptr<ListenerLink> l, int epollSet) : Watched(true), link(std::move(l)), epoll(epollSet) {}
  ~RouteSet();
  RouteSet(const RouteSet&) = delete;
  RouteSet& operator=(const RouteSet&) = delete;
  const std::shared_ptr<ListenerLink> link;
  const int epoll;
  std::mutex lock;
  // Holds the connections in the set alive while a reader finds them by what epoll reported.
  std::vector<std::shared_ptr<Incoming>> members;
  std::atomic<bool> abandoned{false};  // its thread ended
};

// One connection and what it has delivered so far. Whoever reads it never blocks on it: it takes
// what is there and comes back when told more arrived, so a slow or stuck peer delays nobody
// else. Read by the listener or by the thread whose route set holds it, one at a time, under
// `lock`.
struct Incoming : Watched {
  Incoming(std::shared_ptr<Connection> c, std::shared_ptr<ListenerLink> l, const std::shared_ptr<PayloadBudget>& budget,
           pid_t peerProcess, uint64_t number)
      : Watched(false),
        connection(std::move(c)),
        link(std::move(l)),
        peer(peerProcess),
        share(std::make_unique<PayloadShare>(budget, peerProcess)),
        lastHeard(NowMs()),
        accepted(number) {}
  const std::shared_ptr<Connection> connection;
  const std::shared_ptr<ListenerLink> link;
  const pid_t peer;
  std::mutex lock;
  // Under `lock`; both go when the connection ends, though a route set may still hold it.
  std::unique_ptr<PayloadShare> share;
  std::unique_ptr<FrameReader> reader;  // after the share, which it uses until it goes
  uint64_t lastHeard;        // when the peer last sent anything on it
  const uint64_t accepted;   // the order connections came in
  RouteSet* set = nullptr;   // the route set it is in (under `lock`); null: the listener's own
  // No epoll set would take it back (under `lock`): its reader ends it once it has returned.
  bool unwatched = false;
  // Ended: nobody reads it again, and the listener lets go of it.
  std::atomic<bool> finished{false};
  // A post pipe that came while a thread read it, for the listener to keep.
  std::atomic<int> handedPipe{-1};
};

// Reads what arrived on a connection of a route set, as the listener would (listener.cpp).
void ServeRouted(Incoming& in);
// Ends the connection for whoever reads it (under in.lock): nobody reads it again, its peer
// finds it closed, and the listener lets go of it when it next looks.
void Retire(Incoming& in);

// Route sets (route_sets.cpp).
// Puts the connection, which brought a send for `queue`'s thread, in that thread's route set
// (under in.lock). Nothing when the thread has ended. Called by the connection's frame reader:
// where no epoll set takes the connection, it is left to end once that reader has returned
// (`unwatched`), and refuses what comes meanwhile.
void RouteTo(Incoming& in, const std::shared_ptr<Incoming>& self, ThreadQueue& queue);
// Takes the connection out of whichever epoll set watches it (under in.lock).
void StopWatching(Incoming& in);
// Gives the connections of route sets whose threads ended back to the listener (its thread).
void ReclaimAbandonedSets(ListenerLink& link);
// The listener ends: no route set is made for it any more, and those made are let go of.
void EndLink(ListenerLink& link);

}  // namespace qor::window
