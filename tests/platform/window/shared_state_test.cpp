// What the device's processes share about windows: rectangles, stacking, and the pixels of
// top-level windows in sealed memory files the screen program maps, named by note files.
#include "temp_device.h"
#include "wait_until.h"

#include <windows.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using qor::screen_link::ScreenLayer;
using qor::screen_link::SurfaceView;

uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hwnd)); }

class SharedState : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"SharedStateWindow";
    RegisterClassW(&wc);
  }
  HWND Make(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0, HWND parent = nullptr) {
    HWND hwnd = CreateWindowExW(exStyle, u"SharedStateWindow", u"w", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
    for (int fd : descriptors_) close(fd);
  }
  std::filesystem::path SurfaceFile(HWND hwnd) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", Value(hwnd));
    return device_.Root() / "run" / "surfaces" / name;
  }
  static std::vector<uint32_t> Order() {
    std::vector<uint32_t> order;
    for (const ScreenLayer& layer : qor::screen_link::VisibleTopLevelWindows()) order.push_back(layer.hwnd);
    return order;
  }
  static std::vector<unsigned char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static uint32_t U32(const std::vector<unsigned char>& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  static int32_t I32(const std::vector<unsigned char>& bytes, size_t at) { return static_cast<int32_t>(U32(bytes, at)); }
  static uint64_t U64(const std::vector<unsigned char>& bytes, size_t at) {
    uint64_t v = 0;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
  }
  std::vector<HWND> made_;
  std::vector<int> descriptors_;  // memory files a test made, closed at the end
};

// SetWindowPos after a sibling puts the window directly below that sibling, above whatever
// stood there, however the two were stacked before and however often the same place is taken.
// Windows are named by the order they were made (0 made first, so lowest); each case moves
// them in turn and reads the stacking from the top, for top-level windows and for children.
TEST_F(SharedState, SetWindowPosAfterASiblingPutsTheWindowDirectlyBelowIt) {
  struct Move {
    int window, after;
  };
  struct Case {
    std::vector<Move> moves;
    std::vector<int> fromTheTop;
  };
  const Case cases[] = {
      {{{0, 3}}, {3, 0, 2, 1}},                  // the lowest, just below the top one
      {{{3, 0}}, {2, 1, 0, 3}},                  // the top one, to the bottom's foot
      {{{1, 2}}, {3, 2, 1, 0}},                  // already there: nothing moves
      {{{0, 3}, {1, 3}, {2, 3}}, {3, 2, 1, 0}},  // the same place taken again and again
      {{{0, 2}, {1, 0}, {3, 1}}, {2, 0, 1, 3}},
      {{{2, 0}, {3, 2}}, {1, 0, 2, 3}},
  };
  for (const bool children : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (children ? "children" : "top-level") << ", first move " << c.moves[0].window
                                        << " after " << c.moves[0].after);
      const HWND parent = children ? Make(0, 0, 100, 100) : nullptr;
      std::vector<HWND> w;
      for (int i = 0; i < 4; ++i)
        w.push_back(Make(i, i, 10, 10, (children ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 0, parent));
      for (const Move& m : c.moves)
        ASSERT_TRUE(SetWindowPos(w[m.window], w[m.after], 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
      std::vector<int> stacked;
      const HWND first = children ? GetWindow(parent, GW_CHILD) : GetWindow(GetDesktopWindow(), GW_CHILD);
      for (HWND at = first; at && stacked.size() < 8; at = GetWindow(at, GW_HWNDNEXT)) {
        const auto found = std::find(w.begin(), w.end(), at);
        if (found != w.end()) stacked.push_back(static_cast<int>(found - w.begin()));
      }
      EXPECT_EQ(stacked, c.fromTheTop);
      for (HWND each : w) DestroyWindow(each);
      if (parent) DestroyWindow(parent);
    }
  }
}

TEST_F(SharedState, StackingRunsBottomToTopWithTheTopmostBandAbove) {
  HWND a = Make(0, 0, 50, 50);
  HWND topmost = Make(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND b = Make(10, 20, 30, 40);
  HWND hidden = Make(0, 0, 5, 5, WS_POPUP);
  Make(1, 1, 5, 5, WS_CHILD | WS_VISIBLE, 0, b);  // children are not layers
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(a), Value(b), Value(topmost)}));

  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(b), Value(a), Value(topmost)}));
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(a), Value(topmost), Value(b)}));
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(a), Value(b), Value(topmost)}));
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(b), Value(a), Value(topmost)}));
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), topmost) << "the desktop's first child is the top window";
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), a);

  ShowWindow(hidden, SW_SHOWNA);
  EXPECT_EQ(Order().back(), Value(topmost));
  EXPECT_EQ(Order().size(), 4u);

  auto layers = qor::screen_link::VisibleTopLevelWindows();
  const ScreenLayer& top = layers.back();
  EXPECT_TRUE(top.topmost);
  EXPECT_EQ(top.pid, getpid());
  EXPECT_EQ(top.className, u"SharedStateWindow");
  for (const auto& layer : layers)
    if (layer.hwnd == Value(b)) {
      EXPECT_EQ(layer.rect.left, 10);
      EXPECT_EQ(layer.rect.bottom, 60);
    }
}

TEST_F(SharedState, ScrollBarIsOutsideTheClientArea) {
  HWND plain = Make(0, 0, 200, 100);
  HWND scrolled = Make(0, 0, 200, 100, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
  RECT window{}, client{};
  GetWindowRect(scrolled, &window);
  GetClientRect(scrolled, &client);
  EXPECT_EQ(window.right - window.left, 200);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 4) << "the Today item tells the scroll bar by width - client > 4";
  GetClientRect(plain, &client);
  EXPECT_EQ(client.right, 200);
}

TEST_F(SharedState, DrawingReachesTheSurfaceFileWithItsDamage) {
  HWND top = Make(30, 40, 60, 50);
  HWND child = Make(10, 20, 20, 10, WS_CHILD | WS_VISIBLE, 0, top);
  HDC dc = GetDC(top);
  RECT all{0, 0, 60, 50};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  ReleaseDC(top, dc);

  auto view = SurfaceView::Open(Value(top));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Width(), 60);
  EXPECT_EQ(view->Height(), 50);
  EXPECT_EQ(view->Row(0)[0], 0xF800);
  EXPECT_EQ(view->Row(49)[59], 0xF800);
  EXPECT_EQ(view->Row(50), nullptr);
  RECT first = view->TakeDamage();
  EXPECT_EQ(first.right, 60) << "a new reader starts with the whole surface";
  RECT none = view->TakeDamage();
  EXPECT_TRUE(IsRectEmpty(&none));

  uint64_t before = qor::screen_link::ScreenSequence();
  HDC childDc = GetDC(child);
  RECT inside{2, 3, 6, 5};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(childDc, &inside, blue);
  ReleaseDC(child, childDc);
  EXPECT_GT(qor::screen_link::ScreenSequence(), before);
  RECT damage = view->TakeDamage();
  // The child's DC may touch its whole client area, (10, 20)-(30, 30) of the surface.
  EXPECT_LE(damage.left, 12);
  EXPECT_LE(damage.top, 23);
  EXPECT_GE(damage.right, 16);
  EXPECT_GE(damage.bottom, 25);
  EXPECT_GE(damage.left, 10);
  EXPECT_LE(damage.right, 30);
  EXPECT_EQ(view->Row(23)[12], 0x001F);
  EXPECT_EQ(view->Row(22)[12], 0xF800);
  DeleteObject(red);
  DeleteObject(blue);
}

// The screen program and any other reader rely on these bytes: the note names the owner's memory
// file, which holds the header and the pixels.
TEST_F(SharedState, SurfaceNoteAndMemoryLayoutAreFixed) {
  HWND top = Make(0, 0, 3, 2);
  HDC dc = GetDC(top);
  RECT pixel{0, 0, 1, 1};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &pixel, green);
  ReleaseDC(top, dc);
  DeleteObject(green);

  const std::vector<unsigned char> note = ReadAll(SurfaceFile(top));
  ASSERT_EQ(note.size(), 32u);
  EXPECT_EQ(std::string(note.begin(), note.begin() + 4), "QSN1");
  EXPECT_EQ(I32(note, 4), static_cast<int32_t>(getpid()));
  const int32_t descriptor = I32(note, 8);
  EXPECT_EQ(U32(note, 12), 0u);
  const uint64_t size = 232u + 8u * 2u;  // stride 8: three 16-bit pixels rounded up to 4 bytes
  EXPECT_EQ(U64(note, 24), size);

  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/fd/%d", static_cast<int>(getpid()), descriptor);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  struct stat st {};
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(U64(note, 16), static_cast<uint64_t>(st.st_ino)) << "the note names the very file";
  EXPECT_EQ(static_cast<uint64_t>(st.st_size), size);
  const int seals = fcntl(fd, F_GET_SEALS);
  EXPECT_EQ(seals & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL)
      << "nobody can change its size, nor unseal it";
  EXPECT_NE(ftruncate(fd, 0), 0);
  std::vector<unsigned char> bytes(size);
  ASSERT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(size));
  close(fd);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QSF1");
  EXPECT_EQ(U32(bytes, 4), 232u);
  EXPECT_EQ(U32(bytes, 8), 3u);
  EXPECT_EQ(U32(bytes, 12), 2u);
  EXPECT_EQ(U32(bytes, 16), 8u);
  EXPECT_EQ(U32(bytes, 20), 565u);
  EXPECT_EQ(U32(bytes, 24), 0u);
  const uint64_t sequence = U64(bytes, 32);
  EXPECT_GE(sequence, 2u) << "the fill was noted after the first whole-surface note";
  const size_t slot = 40 + 24 * (sequence % 8);
  EXPECT_EQ(U64(bytes, slot), sequence) << "the newest note is whole";
  // Its rectangle (left, top, right, bottom) covers the pixel drawn and lies within the window.
  EXPECT_EQ(I32(bytes, slot + 8), 0);
  EXPECT_EQ(I32(bytes, slot + 12), 0);
  EXPECT_GE(I32(bytes, slot + 16), 1);
  EXPECT_LE(I32(bytes, slot + 16), 3);
  EXPECT_GE(I32(bytes, slot + 20), 1);
  EXPECT_LE(I32(bytes, slot + 20), 2);
  EXPECT_EQ(bytes[232], 0xE0);  // green 0x07E0, little-endian, top-left
  EXPECT_EQ(bytes[233], 0x07);
  EXPECT_EQ(bytes[234], 0xFF);  // white until drawn
  EXPECT_EQ(bytes[240], 0xFF);  // second row
  struct stat noteStat {};
  ASSERT_EQ(stat(SurfaceFile(top).c_str(), &noteStat), 0);
  EXPECT_EQ(noteStat.st_mode & 0777, 0600u);
}

TEST_F(SharedState, AWorkerThreadDrawsStraightIntoTheWindow) {
  HWND top = Make(0, 0, 40, 40);
  std::thread worker([&] {
    HDC dc = GetDC(top);
    RECT r{0, 0, 40, 40};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, dc);
  });
  worker.join();
  auto view = SurfaceView::Open(Value(top));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Row(20)[20], 0x0000);
}

TEST_F(SharedState, AResizedWindowGetsANewSurfaceAndOldReadersAreTold) {
  HWND top = Make(0, 0, 40, 40);
  ReleaseDC(top, GetDC(top));
  HDC dc = GetDC(top);
  RECT r{0, 0, 1, 1};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  auto old = SurfaceView::Open(Value(top));
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->Replaced());
  MoveWindow(top, 0, 0, 80, 20, TRUE);
  dc = GetDC(top);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  EXPECT_TRUE(old->Replaced());
  auto fresh = SurfaceView::Open(Value(top));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Width(), 80);
  EXPECT_EQ(fresh->Height(), 20);
  EXPECT_EQ(old->Width(), 40) << "the old view keeps reading its own mapping";
  DestroyWindow(top);
  EXPECT_FALSE(std::filesystem::exists(SurfaceFile(top))) << "a destroyed window's surface goes with it";
}

// A note or a memory file another process made must never make a reader go out of bounds, nor
// map memory whose size can still change under it.
TEST_F(SharedState, DamagedSurfaceNotesAndMemoryAreRefused) {
  std::filesystem::create_directories(device_.Root() / "run" / "surfaces");
  const auto path = device_.Root() / "run" / "surfaces" / "00000042";

  struct Memory {
    uint32_t width = 4, height = 4, stride = 8, format = 565, headerBytes = 232;
    size_t pixelBytes = 32;
    size_t totalBytes = 0;  // when set, the file's size whatever the header says
    int seals = F_SEAL_SHRINK | F_SEAL_GROW;
    bool memory = true;  // false: a plain file, which can be cut short under a reader
  };
  auto makeMemory = [&](const Memory& m) {
    const size_t size = m.totalBytes ? m.totalBytes : 232 + m.pixelBytes;
    std::vector<unsigned char> bytes(size, 0);
    const uint32_t fields[6] = {0x31465351, m.headerBytes, m.width, m.height, m.stride, m.format};
    std::memcpy(bytes.data(), fields, std::min(sizeof fields, size));
    int fd = -1;
    if (m.memory) {
      fd = memfd_create("hostile-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    } else {
      const auto plain = device_.Root() / "plain-surface";
      fd = open(plain.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (m.memory && m.seals) {
      EXPECT_EQ(fcntl(fd, F_ADD_SEALS, m.seals), 0);
    }
    descriptors_.push_back(fd);
    return fd;
  };
  struct NoteFields {
    uint32_t magic = 0x314E5351;
    int32_t pid = static_cast<int32_t>(getpid());
    int32_t fd = -1;
    uint32_t reserved = 0;
    uint64_t inode = 0;  // 0: the descriptor's own
    uint64_t bytes = 0;  // 0: the descriptor's own size
    size_t noteBytes = 32;
  };
  auto writeNote = [&](int fd, NoteFields n) {
    struct stat st {};
    fstat(fd, &st);
    if (n.fd == -1) n.fd = fd;
    if (n.inode == 0) n.inode = static_cast<uint64_t>(st.st_ino);
    if (n.bytes == 0) n.bytes = static_cast<uint64_t>(st.st_size);
    unsigned char bytes[40] = {};
    std::memcpy(bytes + 0, &n.magic, 4);
    std::memcpy(bytes + 4, &n.pid, 4);
    std::memcpy(bytes + 8, &n.fd, 4);
    std::memcpy(bytes + 12, &n.reserved, 4);
    std::memcpy(bytes + 16, &n.inode, 8);
    std::memcpy(bytes + 24, &n.bytes, 8);
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n.noteBytes));
  };

  const int good = makeMemory(Memory{});
  writeNote(good, NoteFields{});
  {
    auto view = SurfaceView::Open(0x42);
    ASSERT_TRUE(view) << "the well-formed case opens";
    EXPECT_EQ(view->Width(), 4);
    EXPECT_EQ(view->Height(), 4);
  }

  struct NoteCase { NoteFields note; const char* what; };
  struct stat goodStat {};
  fstat(good, &goodStat);
  for (const NoteCase& c : {NoteCase{{.magic = 0x31465351}, "a note with the surface's magic"},
                            NoteCase{{.pid = 0}, "process 0"},
                            NoteCase{{.pid = -1}, "a negative process"},
                            NoteCase{{.fd = -5}, "a negative descriptor"},
                            NoteCase{{.fd = 9999}, "a descriptor the process does not have"},
                            NoteCase{{.inode = static_cast<uint64_t>(goodStat.st_ino) + 1}, "another file's inode"},
                            NoteCase{{.bytes = 232 + 32 + 4096}, "a size the file does not have"},
                            NoteCase{{.noteBytes = 31}, "a note cut short"},
                            NoteCase{{.noteBytes = 40}, "a note too long"}}) {
    writeNote(good, c.note);
    EXPECT_FALSE(SurfaceView::Open(0x42)) << c.what;
  }

  struct MemoryCase { Memory memory; const char* what; };
  for (const MemoryCase& c : {MemoryCase{{.seals = 0}, "memory nobody sealed"},
                              MemoryCase{{.seals = F_SEAL_SHRINK}, "memory that can still grow"},
                              MemoryCase{{.seals = F_SEAL_GROW}, "memory that can still shrink"},
                              MemoryCase{{.memory = false}, "a plain file, which can be cut short"},
                              MemoryCase{{.pixelBytes = 31}, "memory shorter than its rows"},
                              MemoryCase{{.totalBytes = 100}, "memory shorter than the header"},
                              MemoryCase{{.height = 0x40000000}, "height past the memory"},
                              MemoryCase{{.height = 0}, "no rows"},
                              MemoryCase{{.stride = 6}, "stride shorter than a row"},
                              MemoryCase{{.stride = 10}, "stride not a multiple of 4"},
                              MemoryCase{{.width = 0xFFFFFFFF, .stride = 8}, "absurd width"},
                              MemoryCase{{.stride = 0x80000000}, "stride overflowing"},
                              MemoryCase{{.format = 888}, "unknown format"},
                              MemoryCase{{.headerBytes = 240}, "another header size"}}) {
    writeNote(makeMemory(c.memory), NoteFields{});
    EXPECT_FALSE(SurfaceView::Open(0x42)) << c.what;
  }

  // The note itself must be a regular file of its own: not a link to a good note, nor a FIFO.
  const auto elsewhere = device_.Root() / "good-note";
  writeNote(good, NoteFields{});
  std::filesystem::rename(path, elsewhere);
  std::filesystem::create_symlink(elsewhere, path);
  EXPECT_FALSE(SurfaceView::Open(0x42)) << "a link to a good note";
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(SurfaceView::Open(0x42)) << "a FIFO, opened without waiting for a writer";
  std::filesystem::remove(path);
  EXPECT_FALSE(SurfaceView::Open(0x42)) << "no note";
}

TEST_F(SharedState, TheScreenSleepsUntilSomethingChanges) {
  HWND top = Make(0, 0, 10, 10);
  uint64_t seen = qor::screen_link::ScreenSequence();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(qor::screen_link::WaitForScreenChange(seen, 150));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));

  std::atomic<bool> woke{false};
  std::thread screen([&] { woke = qor::screen_link::WaitForScreenChange(seen, 10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  MoveWindow(top, 5, 5, 10, 10, FALSE);
  screen.join();
  EXPECT_TRUE(woke);
  EXPECT_GT(qor::screen_link::ScreenSequence(), seen);
}

// The screen program sleeps until the counter moves, then shows what it finds: the task bar
// names the window in front. A screen thread that woke for the restacking of the window coming
// forward, and looked before that window was in front, must be woken again once it is; else the
// task bar keeps the old window's name until something else on the screen changes.
TEST_F(SharedState, TheScreenSeesEachWindowThatComesToTheFront) {
  const HWND windows[] = {Make(0, 0, 10, 10), Make(20, 0, 10, 10)};
  std::atomic<HWND> shown{nullptr};
  std::atomic<bool> ending{false};
  std::thread screen([&] {
    while (!ending) {
      const uint64_t seen = qor::screen_link::ScreenSequence();
      shown = GetForegroundWindow();
      qor::screen_link::WaitForScreenChange(seen, INFINITE);
    }
  });
  for (int turn = 0; turn < 400; ++turn) {
    const HWND front = windows[turn % 2];
    ASSERT_TRUE(SetForegroundWindow(front));
    if (!qor::test::WaitUntil([&] { return shown.load() == front; }, std::chrono::seconds(10))) {
      ADD_FAILURE() << "turn " << turn << ": the screen still shows the window that was in front before";
      break;
    }
  }
  ending = true;
  qor::screen_link::NotifyScreenChange();
  screen.join();
}

TEST_F(SharedState, WorkAreaLeavesTheTaskBarStrip) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(qor::screen_link::TaskBarHeight(), 52);  // 26 pixels at 96 dpi on the 192-dpi device
  EXPECT_EQ(work.top, 52);
  EXPECT_EQ(work.bottom, 640);
  EXPECT_EQ(work.right, 480);
}

TEST_F(SharedState, FullScreenFlagsAreKeptPerWindow) {
  HWND top = Make(0, 0, 10, 10);
  EXPECT_TRUE(SHFullScreen(top, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
  auto flagsOf = [&] {
    for (const auto& layer : qor::screen_link::VisibleTopLevelWindows())
      if (layer.hwnd == Value(top)) return layer.fullScreenFlags;
    return DWORD{0xFFFF};
  };
  EXPECT_EQ(flagsOf(), DWORD{0x000A});
  EXPECT_TRUE(SHFullScreen(top, SHFS_SHOWTASKBAR));
  EXPECT_EQ(flagsOf(), DWORD{0x0008});
  EXPECT_FALSE(SHFullScreen(top, 0));
}

}  // namespace
