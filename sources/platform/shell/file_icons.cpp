// File icons: the shell's small-icon list holds a folder, a plain file, a program and a text
// page, drawn here at the device's small-icon size; a path gets the picture of its kind. A file
// and a text are sheets of paper with the top-right corner turned down, as a person knows a
// document by; the text has lines of writing on it.
#include <win/files.h>
#include <win/gdi.h>
#include <win/imagelist.h>
#include <win/shell.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

enum IconIndex { kFolder, kFile, kProgram, kText, kIconCount };

constexpr uint32_t kOutline = 0x404040, kFolderBody = 0xF0C040, kFolderTab = 0xD8A020, kPage = 0xFFFFFF,
                   kLines = 0x808080, kProgramBody = 0x3070D0, kFold = 0xC0C8D0;

class Canvas {
 public:
  explicit Canvas(int size) : size_(size) {
    pixels_.width = pixels_.height = size;
    pixels_.colors.assign(static_cast<size_t>(size) * size, 0);
    pixels_.transparent.assign(static_cast<size_t>(size) * size, 1);
  }
  // A box in sixteenths of the icon's side, outlined.
  void Box(int left, int top, int right, int bottom, uint32_t fill) {
    int l = Scale(left), t = Scale(top), r = Scale(right), b = Scale(bottom);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Put(x, y, (x == l || x == r - 1 || y == t || y == b - 1) ? kOutline : fill);
  }
  // A sheet in sixteenths of the icon's side, outlined, its top-right corner turned down over
  // `fold` sixteenths: the corner is cut along its diagonal and the turned-down flap lies under it.
  void Sheet(int left, int top, int right, int bottom, int fold, uint32_t fill) {
    const int l = Scale(left), t = Scale(top), r = Scale(right), b = Scale(bottom), f = std::max(3, Scale(fold));
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) {
        const int intoCorner = x - (r - f), downCorner = y - t;
        if (intoCorner >= 0 && downCorner < f) {
          if (intoCorner > downCorner) continue;  // cut away: the corner is turned down
          const bool edge = intoCorner == downCorner || intoCorner == 0 || downCorner == f - 1;
          Put(x, y, edge ? kOutline : kFold);
          continue;
        }
        Put(x, y, (x == l || x == r - 1 || y == t || y == b - 1) ? kOutline : fill);
      }
  }
  void Line(int left, int right, int row, uint32_t color) {
    for (int x = Scale(left); x < Scale(right); ++x) Put(x, Scale(row), color);
  }
  HICON Make() const { return qor::icons::CreateIconFromPixels(pixels_); }

 private:
  int Scale(int sixteenths) const { return sixteenths * size_ / 16; }
  void Put(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
    size_t i = static_cast<size_t>(y) * size_ + x;
    pixels_.colors[i] = color;
    pixels_.transparent[i] = 0;
  }
  int size_;
  qor::icons::IconPixels pixels_;
};

HICON DrawIcon(IconIndex kind, int size) {
  Canvas c(size);
  switch (kind) {
    case kFolder:
      c.Box(1, 3, 7, 6, kFolderTab);
      c.Box(1, 5, 15, 14, kFolderBody);
      break;
    case kProgram:
      c.Box(1, 2, 15, 14, kPage);
      c.Box(1, 2, 15, 5, kProgramBody);
      break;
    case kText:
      c.Sheet(3, 1, 13, 15, 4, kPage);
      for (int row : {6, 8, 10, 12}) c.Line(5, 11, row, kLines);
      break;
    default:
      c.Sheet(3, 1, 13, 15, 4, kPage);
      break;
  }
  return c.Make();
}

// One list per small-icon size, made when that size is first asked for and kept for the
// process: controls keep the list they were given, and the screen's size can change under a
// running process (a test's device settings), which must then get icons of its own size.
HIMAGELIST SmallIcons() {
  static std::mutex lock;
  static auto* lists = new std::map<int, HIMAGELIST>;
  const int size = GetSystemMetrics(SM_CXSMICON);
  std::lock_guard<std::mutex> guard(lock);
  HIMAGELIST& list = (*lists)[size];
  if (!list) {
    list = ImageList_Create(size, size, ILC_COLOR | ILC_MASK, kIconCount, 0);
    for (int kind = 0; kind < kIconCount; ++kind) {
      HICON icon = DrawIcon(static_cast<IconIndex>(kind), size);
      ImageList_AddIcon(list, icon);
      DestroyIcon(icon);
    }
  }
  return list;
}

IconIndex KindOf(const std::u16string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kFolder;
  size_t dot = path.find_last_of(u'.');
  size_t slash = path.find_last_of(u'\\');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return kFile;
  std::u16string extension = path.substr(dot + 1);
  for (char16_t& ch : extension)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
  if (extension == u"exe") return kProgram;
  if (extension == u"txt" || extension == u"xml" || extension == u"htm" || extension == u"html") return kText;
  return kFile;
}

std::u16string NameOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags) {
  if (!path || (info && infoSize < sizeof(SHFILEINFOW))) return 0;
  DWORD attributes = fileAttributes;
  if (!(flags & SHGFI_USEFILEATTRIBUTES)) {
    attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  }
  std::u16string text(path);
  IconIndex kind = KindOf(text, attributes);
  if (info) {
    std::memset(info, 0, sizeof *info);
    info->iIcon = kind;
    info->dwAttributes = attributes;
    if (flags & SHGFI_ICON) info->hIcon = ImageList_GetIcon(SmallIcons(), kind, ILD_TRANSPARENT);
    if (flags & SHGFI_DISPLAYNAME) {
      std::u16string name = NameOf(text).substr(0, 259);
      std::copy(name.begin(), name.end(), info->szDisplayName);
    }
  }
  if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SmallIcons());
  return 1;
}
