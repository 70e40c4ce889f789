#include "shared_counters.h"

#include "device_state.h"
#include "run_entries.h"

#include <win/device.h>
#include <win/kernel.h>
#include <win/run_files.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <linux/futex.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace qor::window {
namespace {

// Fields are only ever added at the end: a block made by an earlier build reads 0 for new ones.
// The block's last 8 bytes are the run block's tag.
struct CounterBlock {
  uint32_t nextHandle;
  uint32_t reserved;
  uint64_t nextZ;
  uint64_t nextBottom;
  uint64_t screenSequence;
  uint32_t screenFutex;  // low half of screenSequence, what waiters sleep on
  uint32_t screenWaiters;
  uint32_t reservedForeground;  // was the front window alone; `front` holds it with its stamp
  uint32_t capture;
  uint32_t busyCursorProcess;
  uint32_t keysDown[8];  // one bit per virtual key
  uint32_t inputPanelUp;
  uint32_t caretBlinkTime;  // milliseconds; 0 until a program sets it
  uint64_t reservedTag;  // was a tag of the block's own; the run block's is at its end now
  uint64_t inputSent;  // pen and key messages queued for a thread of the device
  uint64_t inputDone;  // of those, the ones their thread has handled (or dropped)
  uint32_t inputPanelOwner;  // the top-level window that raised the input panel (0: none known)
  // The front window in the low half; in the high half, the low 32 bits of the place in the
  // order of top stamps of the stamp it came to the front with.
  uint64_t front;
  uint64_t windowTableChanges;  // window records written or removed
};

static_assert(sizeof(CounterBlock) <= qor::device::kRunBlockUsable);
static_assert(offsetof(CounterBlock, nextZ) == 8 && offsetof(CounterBlock, front) == 128 &&
              offsetof(CounterBlock, windowTableChanges) == 136);
constexpr uint32_t kFirstHandle = 0x00100000;
constexpr uint32_t kBaseSpread = 0x3FF00000;  // leaves room for 2^29 windows below 2^31
// Stamps for the top grow up from here and stamps for the bottom down, so either end always
// has room (2^46 stamps each way, kZOrderGap apart).
constexpr uint64_t kZMiddle = uint64_t{1} << 62;

struct Mapping {
  unsigned generation = 0;
  CounterBlock* block = nullptr;
  int nameFd = -1;  // held open while the block is used: it tells others the block is in use
  bool refused = false;  // the device's block could not be had; said once
};

std::mutex g_lock;
Mapping g_mapping;

// "run/window-counters" names the device's block: a run block (see <win/run_files.h>) under
// this magic.
constexpr uint32_t kNameMagic = 0x31435751;  // "QWC1"
constexpr unsigned kShareWaitMs = 1000;

void Complain(const char* what) {
  const std::string line = std::string("window counters: ") + what + "\n";
  OutputDebugStringW(std::u16string(line.begin(), line.end()).c_str());
}

// `make`: the block (and the run folder) may be made when the device has none yet; a reader
// that only asks makes nothing, and finds no block on such a device.
CounterBlock* Block(bool make = true) {
  std::lock_guard<std::mutex> guard(g_lock);
  unsigned generation = CurrentGeneration();
  if (g_mapping.generation == generation && (g_mapping.block || g_mapping.refused)) return g_mapping.block;
  struct stat st {};
  if (!make && lstat((qor::device::Root() / "run" / "window-counters").c_str(), &st) != 0) return nullptr;
  // A block of an earlier device stays attached: another thread may still be reading through a
  // pointer it took before the device changed. One page per device a process visits.
  if (g_mapping.nameFd >= 0) close(g_mapping.nameFd);
  g_mapping = Mapping{};
  g_mapping.generation = generation;
  const int fd = OpenRunFile(RunPath("window-counters"), O_RDWR | O_CREAT);
  if (fd < 0) {
    g_mapping.refused = true;
    Complain("run/window-counters is not a file of this user; this process makes no windows");
    return nullptr;
  }
  qor::device::RunBlockShare how;
  void* block = qor::device::ShareRunBlock(fd, kNameMagic, kShareWaitMs, &how, nullptr);
  if (!block) {
    close(fd);
    g_mapping.refused = true;
    // The programs that run keep their block; a new one would split the device in two (windows
    // and keys of one half unseen by the other), so this process makes no windows instead.
    Complain(how == qor::device::RunBlockShare::kDamaged
                 ? "run/window-counters is damaged while programs of the device use it; this process makes no "
                   "windows until the device restarts"
                 : "no window counters could be had; this process makes no windows");
    return nullptr;
  }
  g_mapping.block = static_cast<CounterBlock*>(block);
  g_mapping.nameFd = fd;
  return g_mapping.block;
}

uint32_t* SlotField(CounterBlock* block, SharedSlot slot) {
  switch (slot) {
    case SharedSlot::Capture: return &block->capture;
    case SharedSlot::BusyCursorProcess: return &block->busyCursorProcess;
    case SharedSlot::InputPanelUp: return &block->inputPanelUp;
    case SharedSlot::CaretBlinkTime: return &block->caretBlinkTime;
    case SharedSlot::InputPanelOwner: return &block->inputPanelOwner;
  }
  return &block->capture;
}

long Futex(uint32_t* word, int op, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

}  // namespace

// Each device starts its handles at a random even value, so that a process that moves to another
// device (each test makes its own) does not meet its old windows' values among the new device's.
static uint32_t RandomBase() {
  std::random_device random;
  uint32_t offset = static_cast<uint32_t>(random()) % kBaseSpread;
  return (kFirstHandle + offset) & ~1u;
}

uint32_t NextWindowHandle() {
  CounterBlock* block = Block();
  if (!block) return 0;
  std::atomic_ref<uint32_t> next(block->nextHandle);
  uint32_t current = next.load();
  if (current == 0) next.compare_exchange_strong(current, RandomBase());  // the first process sets it
  return next.fetch_add(2) + 2;
}

uint64_t NextZOrderStamp() { return NextZOrderStamps(1); }

uint64_t NextZOrderStamps(uint32_t count) {
  CounterBlock* block = Block();
  if (!block) return 0;
  return kZMiddle + (std::atomic_ref<uint64_t>(block->nextZ).fetch_add(std::max(count, 1u)) + 1) * kZOrderGap;
}

namespace {

// Where a top stamp stands in the order they were given out, to 32 bits: enough to tell which of
// two activations on their way at the same time took its stamp first.
uint32_t StampOrder(uint64_t stamp) { return static_cast<uint32_t>((stamp - kZMiddle) / kZOrderGap); }

// How far ahead of an activation's own stamp another's can be while it is on its way: every
// stamp given out meanwhile is a window made or raised, a file written each. A front word
// further ahead (written by a careless process, or left there before the counter was set back)
// is no later: it must not keep every activation from the front.
constexpr uint32_t kOvertakingReach = uint32_t{1} << 16;

// `a` was given out after `b` (the order wraps).
bool Later(uint32_t a, uint32_t b) {
  const uint32_t ahead = a - b;
  return ahead != 0 && ahead < kOvertakingReach;
}

constexpr uint64_t kOrderBits = ~uint64_t{0} << 32;

}  // namespace

FrontClaim ClaimFront(uint32_t hwnd, uint64_t stamp, bool (*mayReplace)(uint32_t holder), uint32_t* previous) {
  *previous = 0;
  CounterBlock* block = Block();
  if (!block) return FrontClaim::kRefused;
  const uint32_t order = StampOrder(stamp);
  const uint64_t mine = (uint64_t{order} << 32) | hwnd;
  std::atomic_ref<uint64_t> front(block->front);
  uint64_t held = front.load();
  for (;;) {
    const uint32_t holder = static_cast<uint32_t>(held);
    if (Later(static_cast<uint32_t>(held >> 32), order)) return FrontClaim::kOvertaken;
    if (mayReplace && !mayReplace(holder)) return FrontClaim::kRefused;
    if (front.compare_exchange_weak(held, mine)) {
      *previous = holder;
      return FrontClaim::kTaken;
    }
  }
}

uint32_t FrontWindow() {
  CounterBlock* block = Block();
  return block ? static_cast<uint32_t>(std::atomic_ref<uint64_t>(block->front).load()) : 0;
}

bool LeaveFront(uint32_t hwnd) {
  CounterBlock* block = Block();
  if (!block || hwnd == 0) return false;
  std::atomic_ref<uint64_t> front(block->front);
  uint64_t held = front.load();
  while (static_cast<uint32_t>(held) == hwnd)
    if (front.compare_exchange_weak(held, held & kOrderBits)) return true;
  return false;
}

uint64_t NextBottomStamp() {
  CounterBlock* block = Block();
  if (!block) return 0;
  return kZMiddle - (std::atomic_ref<uint64_t>(block->nextBottom).fetch_add(1) + 1) * kZOrderGap;
}

void BumpScreenSequence() {
  CounterBlock* block = Block();
  if (!block) return;
  uint64_t now = std::atomic_ref<uint64_t>(block->screenSequence).fetch_add(1) + 1;
  std::atomic_ref<uint32_t>(block->screenFutex).store(static_cast<uint32_t>(now));
  // The wake costs a system call; drawing bumps often and mostly nobody sleeps.
  if (std::atomic_ref<uint32_t>(block->screenWaiters).load() != 0)
    Futex(&block->screenFutex, FUTEX_WAKE, INT_MAX, nullptr);
}

void CountInputSent() {
  if (CounterBlock* block = Block()) std::atomic_ref<uint64_t>(block->inputSent).fetch_add(1);
}

void CountInputDone(uint64_t count) {
  if (count == 0) return;
  if (CounterBlock* block = Block()) std::atomic_ref<uint64_t>(block->inputDone).fetch_add(count);
}

uint64_t InputNotYetHandled() {
  CounterBlock* block = Block();
  if (!block) return 0;
  // Done first: a message counted done between the two reads is then never seen as pending
  // forever (the difference can only be too small, and is clamped at 0).
  const uint64_t done = std::atomic_ref<uint64_t>(block->inputDone).load();
  const uint64_t sent = std::atomic_ref<uint64_t>(block->inputSent).load();
  return sent > done ? sent - done : 0;
}

bool CountWindowTableChange(uint64_t* before) {
  CounterBlock* block = Block();
  if (!block) return false;
  *before = std::atomic_ref<uint64_t>(block->windowTableChanges).fetch_add(1);
  return true;
}

bool WindowTableChanges(uint64_t* count) {
  CounterBlock* block = Block(false);
  if (!block) return false;
  *count = std::atomic_ref<uint64_t>(block->windowTableChanges).load();
  return true;
}

uint64_t CurrentScreenSequence() {
  CounterBlock* block = Block();
  return block ? std::atomic_ref<uint64_t>(block->screenSequence).load() : 0;
}

bool WaitScreenSequence(uint64_t seen, uint32_t timeoutMs) {
  CounterBlock* block = Block();
  if (!block) return false;
  std::atomic_ref<uint64_t> sequence(block->screenSequence);
  std::atomic_ref<uint32_t> futexWord(block->screenFutex);
  std::atomic_ref<uint32_t> waiters(block->screenWaiters);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  if (timeoutMs != 0xFFFFFFFFu) {
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000;
    }
  }
  waiters.fetch_add(1);
  bool changed = false;
  for (;;) {
    uint32_t word = futexWord.load();
    if (sequence.load() != seen) {
      changed = true;
      break;
    }
    timespec left{};
    const timespec* limit = nullptr;
    if (timeoutMs != 0xFFFFFFFFu) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
      if (ns <= 0) break;
      left.tv_sec = ns / 1000000000LL;
      left.tv_nsec = ns % 1000000000LL;
      limit = &left;
    }
    // Asleep until a bump wakes it or the caller's limit passes, with no wake of its own: a
    // screen at rest costs nothing. A peer killed between its bump and its wake leaves a sleeper
    // to the next change of anyone or to its limit (the screen program's is the next minute).
    Futex(&block->screenFutex, FUTEX_WAIT, word, limit);
  }
  waiters.fetch_sub(1);
  return changed;
}

uint32_t ReadSlot(SharedSlot slot) {
  CounterBlock* block = Block();
  return block ? std::atomic_ref<uint32_t>(*SlotField(block, slot)).load() : 0;
}

void SetKeyDown(unsigned vk, bool down) {
  CounterBlock* block = Block();
  if (!block || vk > 255) return;
  std::atomic_ref<uint32_t> word(block->keysDown[vk / 32]);
  uint32_t bit = 1u << (vk % 32);
  if (down)
    word.fetch_or(bit);
  else
    word.fetch_and(~bit);
}

namespace {
// VK_SHIFT, VK_CONTROL and VK_MENU, bits 0 to 2.
constexpr unsigned kFirstModifier = 0x10, kModifierCount = 3;
}  // namespace

bool IsModifier(unsigned vk) { return vk >= kFirstModifier && vk < kFirstModifier + kModifierCount; }

uint32_t HeldModifiers() {
  uint32_t modifiers = 0;
  for (unsigned i = 0; i < kModifierCount; ++i)
    if (IsKeyDown(kFirstModifier + i)) modifiers |= 1u << i;
  return modifiers;
}

bool ModifierIn(uint32_t modifiers, unsigned vk) { return IsModifier(vk) && ((modifiers >> (vk - kFirstModifier)) & 1u); }

bool IsKeyDown(unsigned vk) {
  CounterBlock* block = Block();
  if (!block || vk > 255) return false;
  return (std::atomic_ref<uint32_t>(block->keysDown[vk / 32]).load() >> (vk % 32)) & 1u;
}

uint32_t ExchangeSlot(SharedSlot slot, uint32_t value) {
  CounterBlock* block = Block();
  return block ? std::atomic_ref<uint32_t>(*SlotField(block, slot)).exchange(value) : 0;
}

bool CompareExchangeSlot(SharedSlot slot, uint32_t expected, uint32_t value) {
  CounterBlock* block = Block();
  return block && std::atomic_ref<uint32_t>(*SlotField(block, slot)).compare_exchange_strong(expected, value);
}

}  // namespace qor::window
