// Route sets: the connections a thread reads itself while it waits. A connection joins the set of
// the thread its last send was for; the set's epoll descriptor sits in the listener's own epoll
// set, and the thread turns that entry off for the length of each wait and on again after it. So
// a send to a waiting thread wakes that thread alone; while the thread is busy the listener reads
// the set's connections as it always did, and nothing waits for the thread that did not before.
#include "incoming.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>

namespace qor::window {
namespace {

int EpollOf(const Incoming& in) { return in.set ? in.set->epoll : in.link->epoll; }

void Forget(RouteSet& set, const Incoming& in) {
  std::lock_guard<std::mutex> guard(set.lock);
  std::erase_if(set.members, [&](const std::shared_ptr<Incoming>& member) { return member.get() == &in; });
}

// A new route set for the thread of `queue`, watched by the listener (under queue.lock); null
// when the listener has ended.
std::shared_ptr<RouteSet> MakeRouteSet(const std::shared_ptr<ListenerLink>& link) {
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) return nullptr;
  auto set = std::make_shared<RouteSet>(link, epoll);
  std::lock_guard<std::mutex> guard(link->lock);
  if (link->ended) return nullptr;
  epoll_event watch{};
  watch.events = EPOLLIN;
  watch.data.ptr = static_cast<Watched*>(set.get());
  if (epoll_ctl(link->epoll, EPOLL_CTL_ADD, epoll, &watch) != 0) return nullptr;
  link->sets.push_back(set);
  return set;
}

// Moves the connection to another epoll set (under in.lock); false when it could not be added.
bool MoveTo(Incoming& in, const std::shared_ptr<Incoming>& self, RouteSet* to) {
  const int fd = in.connection->fd;
  epoll_ctl(EpollOf(in), EPOLL_CTL_DEL, fd, nullptr);
  if (in.set) Forget(*in.set, in);
  in.set = to;
  if (to) {
    std::lock_guard<std::mutex> guard(to->lock);
    to->members.push_back(self);
  }
  epoll_event watch{};
  watch.events = EPOLLIN;
  watch.data.ptr = static_cast<Watched*>(&in);
  return epoll_ctl(EpollOf(in), EPOLL_CTL_ADD, fd, &watch) == 0;
}

}  // namespace

ListenerLink::~ListenerLink() {
  close(epoll);
  close(attention);
}

void ListenerLink::Attend() const {
  uint64_t one = 1;
  ssize_t n = write(attention, &one, sizeof one);
  (void)n;
}

RouteSet::~RouteSet() { close(epoll); }

void RouteTo(Incoming& in, const std::shared_ptr<Incoming>& self, ThreadQueue& queue) {
  // Under the queue's lock: a thread that ends abandons its set under it, and no connection
  // joins a set after that.
  std::lock_guard<std::mutex> guard(queue.lock);
  if (!queue.alive || in.finished) return;
  if (!queue.routes || queue.routes->link != in.link) queue.routes = MakeRouteSet(in.link);
  if (!queue.routes || in.set == queue.routes.get()) return;
  // Where no epoll set takes it, nobody would read it: it ends, but not here. This runs inside
  // its frame reader, which goes on using itself and the connection's share of the budget once
  // the frame is handed on; whoever reads it ends it when the reader has returned. Until then
  // nothing more is taken from it: its sends are answered busy.
  if (!MoveTo(in, self, queue.routes.get()) && !MoveTo(in, self, nullptr)) {
    in.unwatched = true;
    in.connection->refusing = true;
  }
}

void StopWatching(Incoming& in) {
  epoll_ctl(EpollOf(in), EPOLL_CTL_DEL, in.connection->fd, nullptr);
  if (in.set) Forget(*in.set, in);
  in.set = nullptr;
}

int TakeRoutes(RouteSet& set) {
  // Only changed, never added: a set the listener let go of meanwhile stays out of its epoll set.
  epoll_event watch{};
  watch.events = 0;
  watch.data.ptr = static_cast<Watched*>(&set);
  if (epoll_ctl(set.link->epoll, EPOLL_CTL_MOD, set.epoll, &watch) != 0) return -1;
  return set.epoll;
}

void ReturnRoutes(RouteSet& set) {
  // Whatever arrived since the thread last read wakes the listener now.
  epoll_event watch{};
  watch.events = EPOLLIN;
  watch.data.ptr = static_cast<Watched*>(&set);
  epoll_ctl(set.link->epoll, EPOLL_CTL_MOD, set.epoll, &watch);
}

void ServeRouteSet(RouteSet& set) {
  epoll_event ready[16];
  const int count = epoll_wait(set.epoll, ready, 16, 0);
  for (int i = 0; i < count; ++i) {
    // Only a connection still in the set is read: one that left it may have ended and gone.
    std::shared_ptr<Incoming> in;
    {
      std::lock_guard<std::mutex> guard(set.lock);
      auto it = std::find_if(set.members.begin(), set.members.end(), [&](const std::shared_ptr<Incoming>& member) {
        return static_cast<Watched*>(member.get()) == ready[i].data.ptr;
      });
      if (it != set.members.end()) in = *it;
    }
    if (in) ServeRouted(*in);
  }
}

void AbandonRoutes(RouteSet& set) {
  set.abandoned = true;
  set.link->Attend();
}

void ReclaimAbandonedSets(ListenerLink& link) {
  std::vector<std::shared_ptr<RouteSet>> abandoned;
  {
    std::lock_guard<std::mutex> guard(link.lock);
    for (auto& set : link.sets)
      if (set->abandoned) abandoned.push_back(set);
    std::erase_if(link.sets, [](const std::shared_ptr<RouteSet>& set) { return set->abandoned.load(); });
  }
  for (const auto& set : abandoned) {
    std::vector<std::shared_ptr<Incoming>> members;
    {
      std::lock_guard<std::mutex> guard(set->lock);
      members = set->members;
    }
    for (const auto& in : members) {
      std::lock_guard<std::mutex> guard(in->lock);
      if (in->set == set.get() && !in->finished && !MoveTo(*in, in, nullptr)) Retire(*in);
    }
    epoll_ctl(link.epoll, EPOLL_CTL_DEL, set->epoll, nullptr);
  }
}

void EndLink(ListenerLink& link) {
  std::vector<std::shared_ptr<RouteSet>> sets;
  {
    std::lock_guard<std::mutex> guard(link.lock);
    link.ended = true;
    sets.swap(link.sets);  // a set holds its link: let go of the sets, or neither ever goes
  }
  for (const auto& set : sets) epoll_ctl(link.epoll, EPOLL_CTL_DEL, set->epoll, nullptr);
}

}  // namespace qor::window
