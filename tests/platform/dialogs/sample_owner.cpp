/*
 * Registers a window class that handles only WM_PAINT, which fills the client area with
 * kOwnerColour and writes a caption centred near the top. MakeOwner then creates one visible
 * window of that class over the whole work area.
 */
#include "sample_owner.h"

#include <win/painting.h>
#include <win/system_info.h>

namespace sample_dialog {
namespace {

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH fill = CreateSolidBrush(kOwnerColour);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    // TRANSPARENT keeps the caption from painting a box of background over the fill.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x40, 0x40, 0x40));
    RECT text = client;
    text.top += 8;
    DrawTextW(dc, u"Owner window", -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND MakeOwner() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = u"SampleOwner";
  RegisterClassW(&wc);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return CreateWindowExW(0, u"SampleOwner", u"Sample owner", WS_VISIBLE, work.left, work.top, work.right - work.left,
                         work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace sample_dialog
