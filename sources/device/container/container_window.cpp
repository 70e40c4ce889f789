/*
 * Hosts an item window from a loaded library inside a popup window. Create loads the library,
 * registers and creates the container window, lets the library create the item as its child, gets
 * its plug-in and tab icon, and starts a one-second timer. On each timer tick QueryDays asks the
 * item by message for the forecast range and each day's icon, then invalidates the window. Paint
 * draws the tab strip, the plug-in picture from PluginPicture, and the day icons below the item. A
 * tap on the icon row calls ShowDay, and WM_COPYDATA requests collect in m_showRequests.
 */
#include "container_window.h"

#include "interfaces/IMenuModule.h"
#include "interfaces/IMenuObject.h"
#include "interfaces/IWeatherMenuData.h"

#include <win/class_messages.h>
#include <win/today.h>

#include <algorithm>

namespace {

constexpr COLORREF kBackground = RGB(40, 44, 52);
// Every pixel of the plug-in picture is set to this value before the plug-in paints, so any pixel
// the plug-in leaves alone keeps it.
constexpr WORD kPluginBackground = 0x2945;
// 32 + 8 = 40 pixels a side; TabHeight adds 4, so the strip is 44 pixels high.
constexpr int kPluginSide = CContainerWindow::kIconSize + 8;

// The library's item initializer, looked up by ordinal: its third argument is the parent window
// and it returns the item's window.
typedef HWND (*PFN_INITIALIZE_CONTAINER_ITEM)(void*, void*, HWND);

// A 16-bit 5-6-5 section, top-down rows, `side` pixels a side.
HBITMAP Make565(int side, void** bits) {
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = side;
  // A negative height makes the rows run top-down, so pixel (x, y) is the WORD at y * side + x;
  // callers fill and copy exactly side * side WORDs in that order.
  info.header.biHeight = -side;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  // With BI_BITFIELDS these three masks give 5 bits of red, 6 of green and 5 of blue in each WORD.
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  // The pixel memory returned through bits belongs to the bitmap and is gone once the bitmap is
  // deleted.
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

// The item window goes first and the library is freed last, after everything obtained through its
// functions has been released.
CContainerWindow::~CContainerWindow() {
  if (m_item && IsWindow(m_item)) DestroyWindow(m_item);
  if (m_plugin) m_plugin->Release();
  if (m_tabIcon) DestroyIcon(m_tabIcon);
  if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
  if (m_library) FreeLibrary(m_library);
}

bool CContainerWindow::Create(const RECT& rect) {
  // Each early false below leaves what was already acquired in the members, and the destructor
  // releases it.
  m_library = LoadLibraryW(u"\\Windows\\Tessoly.dll");
  if (!m_library) return false;
  auto initialize = reinterpret_cast<PFN_INITIALIZE_CONTAINER_ITEM>(GetProcAddressW(m_library, MAKEINTRESOURCEW(242)));
  auto getPlugin = reinterpret_cast<PFN_GET_SMART_PLUGIN>(GetProcAddressW(m_library, u"GetSmartPluginInterface"));
  auto getTabIcon = reinterpret_cast<PFN_GET_TAB_ICON>(GetProcAddressW(m_library, u"GetTabIcon"));
  if (!initialize || !getPlugin || !getTabIcon) return false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = CONTAINER_CLASS;
  // Registering an already registered class fails, so a second Create in the same process returns
  // false here.
  if (!RegisterClassW(&wc)) return false;
  // The item's watermark request points at its record of what to paint, unless it is 0.
  static const CLASSMESSAGEKIND kWatermark[] = {{TODAYM_DRAWWATERMARK, CMK_POINTER_UNLESS_ZERO}};
  // The 1 is the number of entries in kWatermark.
  DeclareClassMessages(CONTAINER_CLASS, kWatermark, 1);
  m_window = CreateWindowExW(0, CONTAINER_CLASS, u"Lintara", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
  if (!m_window) return false;
  // Until this runs, WindowProc finds no object and passes the messages sent during
  // CreateWindowExW to DefWindowProcW.
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_item = initialize(nullptr, nullptr, m_window);
  // This moves the item just below the tab strip. SWP_NOSIZE keeps the size the library gave it,
  // so the width and 0 passed here are ignored.
  if (m_item) SetWindowPos(m_item, nullptr, 0, TabHeight(), rect.right - rect.left, 0, SWP_NOZORDER | SWP_NOSIZE);
  // Init runs only when the call succeeded and produced a pointer. m_plugin is then used by
  // PluginPicture and released by the destructor.
  if (SUCCEEDED(getPlugin(nullptr, &m_plugin)) && m_plugin) m_plugin->Init(m_window, 43, 43);
  m_tabIcon = getTabIcon();
  // Timer id 1 sends WM_TIMER every 1000 ms, and Handle refreshes the days on each one.
  SetTimer(m_window, 1, 1000, nullptr);
  return true;
}

int CContainerWindow::TabHeight() const { return kPluginSide + 4; }

bool CContainerWindow::QueryDays(RANGE_QUERY& range) {
  // The list is cleared first, so any false return leaves no stale icons for Paint or for taps.
  m_days.clear();
  if (!m_item) return false;
  DWORD answer = 0;
  range = RANGE_QUERY{};
  SendMessageW(m_item, QUERY_RANGE, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&answer));
  // A zero answer means the item has no forecast. An inverted range is also treated as none.
  if (!answer || range.lastDay < range.firstDay) return false;
  // The range is clamped to days 0 to 9. For example, firstDay -2 and lastDay 15 give days 0
  // through 9, ten icons.
  for (int day = std::max(0, range.firstDay); day <= std::min(9, range.lastDay); ++day) {
    DAY_ICON icon;
    icon.day = day;
    // Each row holds kIconSize picture pixels followed by kIconSize mask pixels, 3 bytes each: 32
    // rows × 64 pixels × 3 = 6144 bytes.
    icon.pixels.assign(static_cast<size_t>(kIconSize) * kIconSize * 2 * 3, 0);
    DAY_ICON_QUERY query{icon.pixels.data(), day, kIconSize, 0, 0};
    // The item writes into the pixel buffer and the temperature fields of the query; they are
    // copied out after the send returns.
    SendMessageW(m_item, QUERY_DAY_ICON, reinterpret_cast<WPARAM>(&query), reinterpret_cast<LPARAM>(&icon.answer));
    icon.dayTemperature = query.dayTemperature;
    icon.nightTemperature = query.nightTemperature;
    m_days.push_back(std::move(icon));
  }
  // The window is invalidated without an erase, because Paint fills the strip and the area below
  // the item itself.
  InvalidateRect(m_window, nullptr, FALSE);
  return true;
}

DWORD CContainerWindow::ShowDay(int day) {
  DWORD answer = 0;
  SHOW_DAY_QUERY query{day};
  // Without an item nothing is sent and the answer stays 0.
  if (m_item) SendMessageW(m_item, QUERY_SHOW_DAY, reinterpret_cast<WPARAM>(&query), reinterpret_cast<LPARAM>(&answer));
  return answer;
}

std::vector<WORD> CContainerWindow::PluginPicture() {
  void* bits = nullptr;
  HBITMAP picture = Make565(kPluginSide, &bits);
  // An empty vector means the bitmap could not be made; Paint then copies nothing.
  if (!picture) return {};
  auto* pixels = static_cast<WORD*>(bits);
  std::fill(pixels, pixels + kPluginSide * kPluginSide, kPluginBackground);
  HDC dc = CreateCompatibleDC(nullptr);
  // The bitmap is selected into a memory DC for the plug-in to draw on, and the previous object is
  // put back before the DC is deleted.
  HGDIOBJ old = SelectObject(dc, picture);
  if (m_plugin) {
    m_plugin->Update();
    const RECT rect{0, 0, kPluginSide, kPluginSide};
    m_plugin->Paint(dc, picture, &rect);
  }
  // The copy is taken before DeleteObject, because pixels points into the bitmap's own memory.
  std::vector<WORD> copy(pixels, pixels + kPluginSide * kPluginSide);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  return copy;
}

void CContainerWindow::Paint(HDC dc) {
  RECT client{};
  GetClientRect(m_window, &client);
  HBRUSH back = CreateSolidBrush(kBackground);
  RECT tabs{0, 0, client.right, TabHeight()};
  FillRect(dc, &tabs, back);
  // The icon is centred as if it were 22 pixels high: (44 − 22) / 2 = 11.
  if (m_tabIcon) DrawIconEx(dc, 4, (TabHeight() - 22) / 2, m_tabIcon, 0, 0, 0, nullptr, DI_NORMAL);
  // The plug-in's picture, 16 bits a pixel, copied onto the strip.
  void* bits = nullptr;
  if (HBITMAP picture = Make565(kPluginSide, &bits)) {
    const std::vector<WORD> pixels = PluginPicture();
    // The vector is side × side WORDs in the same top-down order, so it copies straight into the
    // new section.
    std::copy(pixels.begin(), pixels.end(), static_cast<WORD*>(bits));
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture);
    // The picture goes at x 36, to the right of the tab icon drawn at x 4.
    BitBlt(dc, 36, 2, kPluginSide, kPluginSide, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
  }
  // The day icons along the bottom, each over the strip by its mask.
  RECT item{};
  if (m_item) {
    GetWindowRect(m_item, &item);
    // The item's screen rectangle is converted into the container's client coordinates, so its
    // bottom can be compared with the strip.
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&item), 2);
  }
  // The row starts below both the strip and the item. With no item, item.bottom is 0 and the row
  // starts at TabHeight.
  RECT rest{0, std::max<int>(TabHeight(), item.bottom), client.right, client.bottom};
  FillRect(dc, &rest, back);
  DeleteObject(back);
  const int top = rest.top + 8;
  for (size_t i = 0; i < m_days.size(); ++i) {
    const DAY_ICON& icon = m_days[i];
    if (!icon.answer) continue;
    // Icon i starts at x = 8 + i × 40; the third icon (i = 2) starts at 88. WM_LBUTTONDOWN inverts
    // this formula.
    const int left = 8 + static_cast<int>(i) * (kIconSize + 8);
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) {
        // The colour pixel at (x, y) is at byte (y × 64 + x) × 3. Its bytes run blue, green, red,
        // hence RGB(p[2], p[1], p[0]).
        const BYTE* p = &icon.pixels[(static_cast<size_t>(y) * kIconSize * 2 + x) * 3];
        // The mask pixel sits kIconSize pixels further along the same row, and its third byte is
        // read. Values below 128 leave the background showing.
        const BYTE a = icon.pixels[(static_cast<size_t>(y) * kIconSize * 2 + kIconSize + x) * 3 + 2];
        if (a < 128) continue;
        SetPixel(dc, left + x, top + y, RGB(p[2], p[1], p[0]));
      }
  }
}

LRESULT CALLBACK CContainerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is the pointer Create stored. Messages that arrive before it is set go to DefWindowProcW.
  auto* container = reinterpret_cast<CContainerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return container ? container->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CContainerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(m_window, &paint);
      Paint(dc);
      EndPaint(m_window, &paint);
      return 0;
    }
    // Returning 1 reports the background as erased, since Paint fills the areas itself.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER: {
      RANGE_QUERY range{};
      // The range is thrown away; the tick only needs m_days refreshed and the window invalidated.
      QueryDays(range);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // A tap on a day icon opens that day.
      const int x = static_cast<short>(LOWORD(lParam));
      // This inverts Paint's layout: x = 95 gives (95 − 8) / 40 = 2. An x below 8 clamps to the
      // first icon, and y is not checked.
      const size_t index = static_cast<size_t>(std::max(0, x - 8) / (kIconSize + 8));
      if (index < m_days.size()) ShowDay(m_days[index].day);
      return 0;
    }
    case TODAYM_DRAWWATERMARK: {
      const auto* info = reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam);
      if (info && info->hdc) {
        HBRUSH back = CreateSolidBrush(kBackground);
        FillRect(info->hdc, &info->rc, back);
        DeleteObject(back);
      }
      // It returns 1 whether or not there was a DC to paint.
      return 1;
    }
    case WM_COPYDATA: {
      // "Show on the Today screen": the item's name, quoted, as UTF-16 with its terminator.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Dropping the last UTF-16 unit removes the terminator: 12 bytes give 5 characters. The
      // cbData >= 2 test keeps the length from going negative.
      if (data && data->dwData == 4327 && data->lpData && data->cbData >= 2)
        m_showRequests.emplace_back(static_cast<const char16_t*>(data->lpData), data->cbData / 2 - 1);
      return 1;
    }
    // The loop is ended here without destroying the window; the destructor destroys it.
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(m_window, message, wParam, lParam);
  }
}

std::string CContainerWindow::WeatherMenuLine() {
  // The module entry point is looked up again on each call.
  auto getModule = reinterpret_cast<PFN_QORMENU_GET_MODULE>(GetProcAddressW(m_library, u"QorMenu_GetModule"));
  IMenuModule* module = nullptr;
  if (!getModule || getModule(&module) != 0 || !module) return "none";
  std::string line = "none";
  IMenuObject* menu = nullptr;
  IWeatherMenuData* data = nullptr;
  // Each step needs a zero result and a non-null pointer. Any failure leaves the line as "none".
  if (module->CreateMenuObject(u"Weather", IID_IMenuObject, reinterpret_cast<void**>(&menu)) == 0 && menu &&
      menu->GetDataInterface(IID_IWeatherMenuData, reinterpret_cast<void**>(&data)) == 0 && data) {
    BSTR name = nullptr;
    data->GetName(&name);
    std::string city;
    // ASCII characters are kept and every other character becomes '?', so "Zürich" gives "Z?rich".
    // A null name gives an empty city.
    for (const WCHAR* c = name; c && *c; ++c) city += *c < 0x80 ? static_cast<char>(*c) : '?';
    SysFreeString(name);
    const HRESULT loaded = data->LoadForecast();
    // condition stays −1, and the temperatures stay 0, if the getters write nothing.
    INT32 condition = -1, night = 0, day = 0;
    data->GetDayCondition(0, &condition);
    data->GetDayTemperatures(0, &night, &day);
    const HRESULT refreshed = data->Refresh();
    menu->ShowOnTodayScreen();
    line = city + " " + std::to_string(loaded) + " " + std::to_string(condition) + " " + std::to_string(day) + " " +
           std::to_string(night) + " " + std::to_string(refreshed);
    data->Release();
  }
  // The menu is released even when getting its data interface failed.
  if (menu) menu->Release();
  module->Release();
  return line;
}
