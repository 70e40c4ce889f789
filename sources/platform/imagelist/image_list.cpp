/*
 * Implements image lists as handle numbers in one process-wide map, with a single mutex guarding
 * it. Each list holds its cell size, whether it is masked, and its own copies of cx by cy pictures
 * in the icon table's pixel format. Icons enter through ImageList_ReplaceIcon, stretched by
 * FitToCell. Bitmaps enter through ImageList_Add and ImageList_AddMasked, which cut them into
 * cells with CutStrip and store them with Append. Read calls copy a picture out under the lock and
 * work on the copy after releasing it. ImageList_GetIcon registers the copy as a new icon;
 * ImageList_Draw passes it to DrawPicture.
 */
#include "icon_table.h"

#include <win/gdi.h>
#include <win/kernel.h>

#include <algorithm>

#include <map>
#include <mutex>

using qor::icons::IconPixels;

namespace {

constexpr int kMaxSide = 1024;
// Starts apart from the icon table's first handle.
constexpr uintptr_t kFirstList = 0x7D000001;

struct ImageList {
  int cx = 0;
  int cy = 0;
  bool masked = false;
  // Every stored picture is cx by cy; the functions below fit or cut their input to that size
  // before storing it.
  std::vector<IconPixels> images;
};

struct ListTable {
  std::mutex lock;
  uintptr_t next = kFirstList;
  std::map<uintptr_t, ImageList> lists;
};

ListTable& Lists() {
  static ListTable table;
  return table;
}

// A black, fully transparent cell. It pads lists and is the starting point of every cut or fitted
// cell.
IconPixels BlankImage(int cx, int cy) {
  IconPixels image;
  image.width = cx;
  image.height = cy;
  const size_t count = static_cast<size_t>(cx) * static_cast<size_t>(cy);
  image.colors.assign(count, 0);
  image.transparent.assign(count, 1);
  return image;
}

// The icon stretched to the cell by picking the nearest source pixel. A list without a mask
// keeps the picture opaque: what the icon leaves transparent shows black.
IconPixels FitToCell(const IconPixels& icon, int cx, int cy, bool masked) {
  IconPixels image = BlankImage(cx, cy);
  for (int y = 0; y < cy; ++y) {
    // Nearest source row. y * height / cy always stays below height; for example, a 32-high icon
    // in a 16-high cell reads row 10 when y = 5.
    const int sy = static_cast<int>(static_cast<long long>(y) * icon.height / cy);
    for (int x = 0; x < cx; ++x) {
      const int sx = static_cast<int>(static_cast<long long>(x) * icon.width / cx);
      const size_t from = static_cast<size_t>(sy) * static_cast<size_t>(icon.width) + static_cast<size_t>(sx);
      const size_t to = static_cast<size_t>(y) * static_cast<size_t>(cx) + static_cast<size_t>(x);
      const bool clear = icon.transparent[from] != 0;
      // Masked and clear keeps the colour and marks the pixel transparent. Unmasked and clear
      // turns the pixel black and opaque. Opaque pixels copy straight through.
      image.colors[to] = clear && !masked ? 0 : icon.colors[from];
      image.transparent[to] = masked && clear ? 1 : 0;
    }
  }
  return image;
}

// The caller must hold table.lock. The pointer stays valid only while the lock is held and the
// list is not erased.
ImageList* FindList(ListTable& table, HIMAGELIST list) {
  auto found = table.lists.find(reinterpret_cast<uintptr_t>(list));
  return found == table.lists.end() ? nullptr : &found->second;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx < 1 || cy < 1 || cx > kMaxSide || cy > kMaxSide || initial < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ImageList made;
  made.cx = cx;
  made.cy = cy;
  made.masked = (flags & ILC_MASK) != 0;
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  // Post-increment, so the first list handle is kFirstList.
  const uintptr_t handle = table.next++;
  table.lists.emplace(handle, std::move(made));
  return reinterpret_cast<HIMAGELIST>(handle);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.lists.erase(reinterpret_cast<uintptr_t>(list)) != 0;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  ImageList* found = FindList(table, list);
  // An unknown handle counts as an empty list.
  return found ? static_cast<int>(found->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  // Counts above 65536 are refused before the lock is taken.
  if (count > 65536) return FALSE;
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  ImageList* found = FindList(table, list);
  if (!found) return FALSE;
  // Growing fills new slots with blank cells; shrinking drops cells from the end.
  found->images.resize(count, BlankImage(found->cx, found->cy));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  ImageList* found = FindList(table, list);
  if (!found || !cx || !cy) return FALSE;
  *cx = found->cx;
  *cy = found->cy;
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  // The icon is looked up before the list lock is taken, so the two tables' locks are not held
  // together here.
  auto picture = qor::icons::FindIcon(icon);
  if (!picture) return -1;
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  ImageList* found = FindList(table, list);
  // Index -1 appends. Any other index must name an existing cell, so replacing cannot grow the
  // list.
  if (!found || index < -1 || index >= static_cast<int>(found->images.size())) return -1;
  IconPixels image = FitToCell(*picture, found->cx, found->cy, found->masked);
  if (index == -1) {
    found->images.push_back(std::move(image));
    return static_cast<int>(found->images.size()) - 1;
  }
  found->images[static_cast<size_t>(index)] = std::move(image);
  return index;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags) {
  IconPixels image;
  {
    ListTable& table = Lists();
    std::lock_guard<std::mutex> guard(table.lock);
    ImageList* found = FindList(table, list);
    if (!found || index < 0 || index >= static_cast<int>(found->images.size())) return nullptr;
    // The cell is copied so that the clearing loop and icon creation below run without the lock.
    image = found->images[static_cast<size_t>(index)];
  }
  if ((flags & ILD_TRANSPARENT) == 0) {
    // Drawn without its mask the image is opaque, its clear parts black.
    for (size_t i = 0; i < image.colors.size(); ++i) {
      if (image.transparent[i]) image.colors[i] = 0;
      image.transparent[i] = 0;
    }
  }
  // Each call registers a new icon, even when the same cell is asked for again.
  return qor::icons::AddIcon(std::move(image));
}

namespace {

// The pictures of a strip of cells (cx wide each) from a bitmap; `clearAt` says which pixels
// are transparent.
template <class ClearAt>
std::vector<IconPixels> CutStrip(HBITMAP strip, int cx, int cy, ClearAt clearAt) {
  BITMAP info{};
  // A strip narrower than one cell yields no cells, and Append then answers -1.
  if (!strip || GetObjectW(strip, sizeof info, &info) != sizeof info || info.bmWidth < cx) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  std::vector<IconPixels> cells;
  // A negative height marks a top-down bitmap; only its row count matters here.
  int rows = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  // Only whole cells are cut: a 50-wide strip with 16-wide cells gives three cells, and the last
  // two columns are skipped.
  for (int left = 0; left + cx <= info.bmWidth; left += cx) {
    IconPixels cell = BlankImage(cx, cy);
    // Cell rows beyond the bitmap's height keep BlankImage's values.
    for (int y = 0; y < cy && y < rows; ++y) {
      for (int x = 0; x < cx; ++x) {
        COLORREF c = GetPixel(dc, left + x, y);
        size_t i = static_cast<size_t>(y) * cx + x;
        // COLORREF holds red in its low byte; this repacks the colour as 0xRRGGBB.
        cell.colors[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        cell.transparent[i] = clearAt(left + x, y, c) ? 1 : 0;
      }
    }
    cells.push_back(std::move(cell));
  }
  // The original object goes back into the DC before the DC is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  return cells;
}

int Append(HIMAGELIST list, std::vector<IconPixels> cells) {
  if (cells.empty()) return -1;
  ListTable& table = Lists();
  std::lock_guard<std::mutex> guard(table.lock);
  ImageList* found = FindList(table, list);
  if (!found) return -1;
  // The answer is the index of the first appended cell; appending three cells to a list of five
  // answers 5.
  int first = static_cast<int>(found->images.size());
  for (auto& cell : cells) {
    // An unmasked list stores every cell as opaque, whatever the mask or key colour said.
    if (!found->masked) std::fill(cell.transparent.begin(), cell.transparent.end(), 0);
    found->images.push_back(std::move(cell));
  }
  return first;
}

// Takes and releases the list lock itself, so the cell size is read before the GDI work, which
// then runs unlocked.
bool ListCellSize(HIMAGELIST list, int* cx, int* cy) { return ImageList_GetIconSize(list, cx, cy) != FALSE; }

}  // namespace

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  int cx = 0, cy = 0;
  // An unknown list fails before any DC is made.
  if (!ListCellSize(list, &cx, &cy)) return -1;
  HDC maskDc = nullptr;
  HGDIOBJ oldMask = nullptr;
  if (mask) {
    maskDc = CreateCompatibleDC(nullptr);
    oldMask = SelectObject(maskDc, mask);
  }
  // A mask pixel that is not black marks the image's pixel as clear.
  auto cells = CutStrip(image, cx, cy, [&](int x, int y, COLORREF) {
    // The mask is read at the same strip coordinates as the image pixel.
    return maskDc && (GetPixel(maskDc, x, y) & 0xFFFFFF) != 0;
  });
  if (maskDc) {
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
  }
  return Append(list, std::move(cells));
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  int cx = 0, cy = 0;
  if (!ListCellSize(list, &cx, &cy)) return -1;
  // Compared as the bitmap stores colours, so a key colour that a 16-bit bitmap rounds still
  // matches.
  HDC probe = CreateCompatibleDC(nullptr);
  HBITMAP one = CreateCompatibleBitmap(probe, 1, 1);
  HGDIOBJ old = SelectObject(probe, one);
  // SetPixel reports the colour the bitmap actually stored. When it fails, the key colour is used
  // as given.
  COLORREF stored = SetPixel(probe, 0, 0, maskColor) == CLR_INVALID ? maskColor : GetPixel(probe, 0, 0);
  SelectObject(probe, old);
  DeleteObject(one);
  DeleteDC(probe);
  auto cells = CutStrip(image, cx, cy, [&](int, int, COLORREF c) {
    // A pixel is clear if it matches either the exact key colour or its stored form.
    return (c & 0xFFFFFF) == (maskColor & 0xFFFFFF) || (c & 0xFFFFFF) == (stored & 0xFFFFFF);
  });
  return Append(list, std::move(cells));
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT /*flags*/) {
  IconPixels image;
  {
    ListTable& table = Lists();
    std::lock_guard<std::mutex> guard(table.lock);
    ImageList* found = FindList(table, list);
    if (!found || index < 0 || index >= static_cast<int>(found->images.size())) return FALSE;
    // The cell is copied under the lock, so drawing runs without it.
    image = found->images[static_cast<size_t>(index)];
  }
  // A masked list's clear parts stay clear with either flag (its background colour is none).
  return qor::gdi::DrawPicture(hdc, x, y, image.width, image.height, image.width, image.height, image.colors.data(),
                               image.transparent.data())
             ? TRUE
             : FALSE;
}
