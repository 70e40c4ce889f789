// The pixels of a top-level window, in a memory file of the owning process sealed against
// shrinking and growing, which it maps read-write and the screen program maps read-only (see
// screen_link.h for the layout and how the screen finds it). Only the platform's drawing area
// writes these.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace qor::surface_file {

class SurfaceWriter {
 public:
  // Makes the surface of a window, white, the whole of it damaged; it replaces an earlier one of
  // the same window (whose readers see Replaced()). Null when the file cannot be made.
  static std::unique_ptr<SurfaceWriter> Create(uint32_t hwnd, int width, int height);
  ~SurfaceWriter();
  SurfaceWriter(const SurfaceWriter&) = delete;
  SurfaceWriter& operator=(const SurfaceWriter&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }  // bytes
  BYTE* Pixels() const { return pixels_; }  // row 0 is the top row

  // Something was drawn in `rect` (surface pixels): readers learn it, the screen wakes.
  void Damage(const RECT& rect);
  // Tells readers this file is no longer the window's surface.
  void MarkReplaced();

 private:
  SurfaceWriter() = default;
  std::mutex lock_;  // drawing threads of the owner take turns noting damage
  int fd_ = -1;      // the memory file, kept open while it is the window's surface
  void* map_ = nullptr;
  size_t mapBytes_ = 0;
  BYTE* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

}  // namespace qor::surface_file
