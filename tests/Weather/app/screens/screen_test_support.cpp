/*
 * Builds the device every screen test shares: a host window whose procedure keeps the two
 * transition messages in one process-wide list, a recording manager bound to that window, an
 * emptied favourites list and a 480 x 640 screen at 192 dpi. The message list is cleared after the
 * window exists, so each test sees only what its own screens sent.
 */
#include "screen_test_support.h"

namespace screens_test {

std::vector<std::pair<UINT, WPARAM>>& HostMessages() {
  static std::vector<std::pair<UINT, WPARAM>> messages;
  return messages;
}

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // These two messages are noted and answered with 0 without reaching DefWindowProcW.
  if (message == WM_APP + 501 || message == WM_APP + 502) {
    HostMessages().emplace_back(message, wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void ScreenTest::SetUp() {
  SetWeatherInfoMaker([] { return static_cast<IWeatherInfo*>(new CWeatherInfo); });
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = u"ScreenTestHost";
  // Its result is ignored: once a test has registered the class, later registrations fail and the
  // window is made from the class already there.
  RegisterClassW(&wc);
  host_ = CreateWindowW(u"ScreenTestHost", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  manager_ = new CRecordingManager(host_);
  manager_->AddRef();
  HostMessages().clear();
  GetFavoritesList().RemoveAll();
  qor::layout::ScreenFacts facts;
  facts.width = 480, facts.height = 640, facts.dpiX = facts.dpiY = 192;
  qor::layout::SetScreenFacts(facts);
}

void ScreenTest::TearDown() {
  manager_->Release();
  DestroyWindow(host_);
  GetFavoritesList().RemoveAll();
  qor::layout::ResetScreenFacts();
  SetWeatherInfoMaker(nullptr);
}

void ScreenTest::Follow(int count) {
  for (int i = 0; i < count; ++i) {
    auto* city = new CFavoriteCity;
    city->id = 100 + static_cast<DWORD>(i);
    city->Name = u"City";
    GetFavoritesList().Add(city);
  }
}

}  // namespace screens_test
