// Repainting a full-screen owner-data list view (the rows that show, each asked of the parent)
// beside a BitBlt of the same area into the same window.
#include <windows.h>

#include "temp_device.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

// Fills in each row's text on demand, since an owner-data list keeps no items of its own: column 0
// gets "City %05d" (row 42 gives "City 00042") and any other column "Q%d" ("Q42"). Each ASCII byte
// is widened into the list's UTF-16 buffer, and the copy stops after the terminating zero or at
// cchTextMax. Every other message goes to DefWindowProcW.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    char text[32];
    std::snprintf(text, sizeof text, info->item.iSubItem == 0 ? "City %05d" : "Q%d", info->item.iItem);
    for (int i = 0; i < info->item.cchTextMax; ++i) {
      info->item.pszText[i] = static_cast<char16_t>(text[i]);
      if (!text[i]) break;
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A 480 x 640, 192-dpi device with a list view filling the screen below the task bar.
struct FullScreenList {
  qor::test::TempDevice device;
  HWND parent = nullptr;
  HWND list = nullptr;
  RECT area{};
  // The parent takes the work area from SPI_GETWORKAREA, so it covers the screen minus the task
  // bar, and the list fills the parent. The City column takes all but the 120 pixels of Code.
  FullScreenList() {
    InitCommonControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"ListBenchParent";
    RegisterClassW(&wc);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int width = area.right - area.left, height = area.bottom - area.top;
    parent = CreateWindowExW(0, u"ListBenchParent", u"", WS_POPUP | WS_VISIBLE, area.left, area.top, width, height,
                             nullptr, nullptr, nullptr, nullptr);
    list = CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL, 0, 0,
                           width, height, parent, nullptr, nullptr, nullptr);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width - 120;
    column.pszText = const_cast<LPWSTR>(u"City");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.cx = 120;
    column.pszText = const_cast<LPWSTR>(u"Code");
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    // 100000 rows exist only as a count, so each paint asks ParentProc for just the rows that
    // show.
    ListView_SetItemCount(list, 100000);
    // Row 3 is selected and focused, so each repaint also draws a highlighted full row.
    ListView_SetItemState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Paints once here, so the first timed iteration does not also pay for the window's first
    // paint.
    UpdateWindow(parent);
  }
  ~FullScreenList() { DestroyWindow(parent); }
};

void BM_ListViewRepaintFullScreen(benchmark::State& state) {
  FullScreenList f;
  for (auto _ : state) {
    // Invalidating the whole list with erase set and then calling UpdateWindow makes each
    // iteration a complete, synchronous repaint, background included.
    InvalidateRect(f.list, nullptr, TRUE);
    UpdateWindow(f.list);
  }
  // LVM_GETCOUNTPERPAGE gives the number of fully visible rows, which is how many rows each
  // repaint asked of the parent.
  state.counters["rows"] = static_cast<double>(SendMessageW(f.list, LVM_GETCOUNTPERPAGE, 0, 0));
}
BENCHMARK(BM_ListViewRepaintFullScreen);

// The baseline copies a memory bitmap the size of the list's client area into the list's window
// DC, so the same area is drawn without any list logic.
void BM_BitBltSameArea(benchmark::State& state) {
  FullScreenList f;
  RECT client{};
  GetClientRect(f.list, &client);
  HDC window = GetDC(f.list);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP picture = CreateCompatibleBitmap(window, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, picture);
  for (auto _ : state) {
    BitBlt(window, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
  // The old object goes back into the memory DC before the bitmap is deleted, because the bitmap
  // must not still be selected when it is freed.
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(f.list, window);
}
BENCHMARK(BM_BitBltSameArea);

}  // namespace
