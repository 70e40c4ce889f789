// Cross-process SendMessage(WM_COPYDATA) round trips, beside a bare local-socket ping-pong that
// moves the same bytes one way and an 8-byte answer back, in the same run.
#include "bench_peer.h"
#include "temp_device.h"

#include <win/window.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qor::bench::Peer;

// Shared by all three benchmarks through Env(): one temporary device, one window peer, one socket
// peer, and this process's connected end of the socket.
struct Environment {
  qor::test::TempDevice device;
  std::unique_ptr<Peer> windowPeer;
  std::unique_ptr<Peer> socketPeer;
  HWND window = nullptr;
  int socketFd = -1;

  Environment() {
    windowPeer = std::make_unique<Peer>(std::vector<std::string>{"window"});
    // The number the window peer reports is turned back into an HWND by widening it through
    // ULONG_PTR.
    window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(windowPeer->handle()));
    std::string path = (device.Root() / "bench.sock").string();
    // The socket peer gets the path as its second argument and binds its listener there; it is
    // started before the connect below.
    socketPeer = std::make_unique<Peer>(std::vector<std::string>{"socket", path});
    socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of sun_path, so a longer path is cut off and the zeroed
    // address still ends in a terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot reach the socket peer");
  }
  // Only the socket is closed here; the peers and the device go with their own members.
  ~Environment() { close(socketFd); }
};

Environment& Env() {
  // A function-local static is built once, by the first benchmark that runs, and then reused by
  // the others.
  static Environment env;
  return env;
}

void BM_SendMessageCopyData(benchmark::State& state) {
  auto& env = Env();
  std::vector<unsigned char> payload(static_cast<size_t>(state.range(0)), 0x5A);
  // cbData is the payload length, and it is the value that the peer's window procedure returns.
  COPYDATASTRUCT cds{1, static_cast<DWORD>(payload.size()), payload.data()};
  for (auto _ : state) {
    LRESULT answer = SendMessageW(env.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    // For the 64 KiB argument, a correct round trip returns 65536.
    if (answer != static_cast<LRESULT>(payload.size())) state.SkipWithError("wrong answer");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BareSocketPingPong(benchmark::State& state) {
  auto& env = Env();
  uint32_t size = static_cast<uint32_t>(state.range(0));
  // Four length bytes followed by the payload, so the 16-byte argument sends 20 bytes.
  std::vector<char> message(sizeof size + size, 0x5A);
  std::memcpy(message.data(), &size, sizeof size);
  for (auto _ : state) {
    size_t sent = 0;
    // A 64 KiB write can be partial, so the loop resumes at the offset already sent.
    while (sent < message.size()) {
      ssize_t n = write(env.socketFd, message.data() + sent, message.size() - sent);
      if (n <= 0) {
        state.SkipWithError("write failed");
        return;
      }
      sent += static_cast<size_t>(n);
    }
    int64_t answer = 0;
    size_t got = 0;
    // The 8-byte answer can also arrive in pieces, so reads continue until all eight bytes are in.
    while (got < sizeof answer) {
      ssize_t n = read(env.socketFd, reinterpret_cast<char*>(&answer) + got, sizeof answer - got);
      if (n <= 0) {
        state.SkipWithError("read failed");
        return;
      }
      got += static_cast<size_t>(n);
    }
    // The peer answers with the length prefix that it read.
    if (answer != size) state.SkipWithError("wrong answer");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Posts to the other process, in bursts of 256 that one send waits behind (the peer has taken
// them all when it answers): what a post costs its sender, and the peer's taking of it.
void BM_PostMessage(benchmark::State& state) {
  auto& env = Env();
  constexpr int kBurst = 256;
  COPYDATASTRUCT empty{1, 0, nullptr};
  // n keeps counting across iterations, so every post carries its own wParam.
  WPARAM n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBurst; ++i)
      if (!PostMessageW(env.window, WM_APP + 1, ++n, 0)) state.SkipWithError("post refused");
    SendMessageW(env.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty));
  }
  // Each iteration counts as 256 items, one for each post.
  state.SetItemsProcessed(state.iterations() * kBurst);
}

// Real time is used because most of the work happens in the peer process, not on this thread.
BENCHMARK(BM_SendMessageCopyData)->Arg(16)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_BareSocketPingPong)->Arg(16)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_PostMessage)->UseRealTime();

}  // namespace
