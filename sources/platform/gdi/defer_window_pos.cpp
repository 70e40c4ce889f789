// BeginDeferWindowPos, DeferWindowPos and EndDeferWindowPos.
#include <win/window.h>
#include <win/window_rects.h>

#include <vector>

struct DeferredPositions {
  struct Move {
    HWND hwnd;
    HWND insertAfter;
    int x, y, width, height;
    UINT flags;
  };
  std::vector<Move> moves;
};

// A negative count gives no batch; the count only reserves room.
HDWP BeginDeferWindowPos(int expected) {
  if (expected < 0) return nullptr;
  auto* batch = new DeferredPositions;
  batch->moves.reserve(static_cast<size_t>(expected));
  return batch;
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (!batch) return nullptr;
  // An invalid window frees the whole batch and returns null, so the handle passed in must not be
  // used or ended afterwards.
  if (!IsWindow(hwnd)) {
    delete batch;
    return nullptr;
  }
  batch->moves.push_back({hwnd, insertAfter, x, y, width, height, flags});
  return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
  if (!batch) return FALSE;
  BOOL ok = TRUE;
  // Every move is tried in order even after one fails; the result is FALSE if any failed.
  for (const auto& m : batch->moves)
    if (!SetWindowPos(m.hwnd, m.insertAfter, m.x, m.y, m.width, m.height, m.flags)) ok = FALSE;
  delete batch;
  return ok;
}
