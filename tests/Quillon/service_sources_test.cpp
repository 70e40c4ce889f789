// The service options program's Sources page over a running weather service: the list read
// from the service's source manager, and removing a source with each of its checks, driven by
// taps on the screen.
#include "device_shapes.h"
#include "device_session.h"
#include "quillon_screen.h"
#include "picture_probes.h"
#include "registry_view.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/property_sheet.h>

#include <win/list_view.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qor::test {
namespace {

class ServiceSourcesPage : public QuillonScreen {
 protected:
  void SetUp() override {
    QuillonScreen::SetUp();
    session_ = std::make_unique<CDeviceSession>(device_);
    ASSERT_TRUE(session_->Start());
  }
  void TearDown() override {
    QuillonScreen::TearDown();
    session_.reset();
  }

  // Taps the row, then "Remove...", and answers the box that follows.
  std::string Remove(int row, int answer) {
    EXPECT_TRUE(TapRow(list_, row));
    EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), row);
    EXPECT_TRUE(Tap(GetDlgItem(page_, 1054)));
    return AnswerBox(answer);
  }

  std::unique_ptr<CDeviceSession> session_;
  HWND list_ = nullptr;
};

TEST_F(ServiceSourcesPage, RemovesOnlyASourceThatIsNeitherTheDefaultNorInUse) {
  const INT32 spare = session_->AddSource(u"Spare source", u"\\Windows\\Spare.tpl");
  const INT32 used = session_->AddSource(u"Used source", u"\\Windows\\Used.tpl");
  ASSERT_NE(spare, 0);
  ASSERT_NE(used, 0);
  session_->StartClient("user", {"attach", "add", std::to_string(used), "Oslo", "stay"});
  WaitUntil([&] { return RequestIdIn(session_->ClientLines("user")) != 0; }, 30s);
  ASSERT_NE(RequestIdIn(session_->ClientLines("user")), 0) << "the client's request uses the source";

  UseScreen(240, 320, 96);
  Start();
  ASSERT_NE(TurnTo(1), nullptr);
  ASSERT_NE(GetDlgItem(page_, 1025), nullptr) << "the tap on the second tab shows the Sources page";
  list_ = GetDlgItem(page_, 1023);
  ASSERT_EQ(ListView_GetItemCount(list_), 3);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), 0) << "the first row starts selected";
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, 1055)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, 1056)));

  const Picture page = Shot("service_options_sources_240x320");
  EXPECT_EQ(page.Hash(), 7388538095663797288u) << "picture changed: see pictures/service_options_sources_240x320.png";
  // "Remove..." keeps a margin inside its button on both sides (inside the 1-pixel frame).
  RECT remove{};
  GetWindowRect(GetDlgItem(page_, 1054), &remove);
  const RECT inside{remove.left + 2, remove.top + 2, remove.right - 2, remove.bottom - 2};
  const int inkRight = LastInkColumn(page, inside);
  int inkLeft = -1;
  for (int x = inside.left; x < inside.right && inkLeft < 0; ++x)
    if (LastInkColumn(page, RECT{x, inside.top, x + 1, inside.bottom}) >= 0) inkLeft = x;
  ASSERT_GE(inkLeft, 0);
  EXPECT_GE(inkLeft - remove.left, 7) << "Remove... touches its button's left edge";
  EXPECT_GE(remove.right - 1 - inkRight, 7) << "Remove... touches its button's right edge";
  RECT sources{};
  GetWindowRect(list_, &sources);
  EXPECT_LE(sources.right, remove.left) << "the list runs under the buttons";

  const int builtIn = 3 - (RowOf(list_, u"Spare source") + RowOf(list_, u"Used source"));  // the row left
  EXPECT_EQ(Remove(builtIn, IDOK), "Qor Weather Service|Unable to delete the default weather source");
  EXPECT_EQ(Remove(RowOf(list_, u"Used source"), IDOK),
            "Qor Weather Service|The selected source is in use and cannot be deleted");
  EXPECT_EQ(Remove(RowOf(list_, u"Spare source"), IDNO),
            "Qor Weather Service|Are you sure you want to delete the selected source?");
  EXPECT_EQ(ListView_GetItemCount(list_), 3);

  const int spareRow = RowOf(list_, u"Spare source");
  EXPECT_EQ(Remove(spareRow, IDYES), "Qor Weather Service|Are you sure you want to delete the selected source?");
  EXPECT_EQ(ListView_GetItemCount(list_), 2);
  EXPECT_EQ(RowOf(list_, u"Spare source"), -1);
  const std::string key = std::to_string(spare);
  EXPECT_FALSE(KeyView(u"Sources\\" + std::u16string(key.begin(), key.end())).Exists());
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), std::min(spareRow, 1)) << "the same row, or the new last";
}

// After a removal the selection stays on the same row, or moves up to the new last row when the
// last one went.
TEST_F(ServiceSourcesPage, AfterARemovalTheSameRowOrTheNewLastRowIsSelected) {
  std::vector<INT32> added;
  for (const char16_t* name : {u"Aardvark source", u"Abacus source", u"Zebra source"}) {
    added.push_back(session_->AddSource(name, u"\\Windows\\" + std::u16string(name, 2) + u".tpl"));
    ASSERT_NE(added.back(), 0);
  }
  UseScreen(240, 320, 96);
  Start();
  ASSERT_NE(TurnTo(1), nullptr);
  list_ = GetDlgItem(page_, 1023);
  ASSERT_EQ(ListView_GetItemCount(list_), 4);
  ASSERT_EQ(RowOf(list_, u"Abacus source"), 1) << "sorted by name";
  ASSERT_EQ(RowOf(list_, u"Zebra source"), 3);

  // A middle row: the row below moves up into the selection.
  EXPECT_EQ(Remove(1, IDYES), "Qor Weather Service|Are you sure you want to delete the selected source?");
  ASSERT_EQ(ListView_GetItemCount(list_), 3);
  EXPECT_EQ(RowOf(list_, u"Abacus source"), -1);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 1) << "the same row";
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), 1);

  // The last row: the new last row is selected, and only it.
  EXPECT_EQ(Remove(2, IDYES), "Qor Weather Service|Are you sure you want to delete the selected source?");
  ASSERT_EQ(ListView_GetItemCount(list_), 2);
  EXPECT_EQ(RowOf(list_, u"Zebra source"), -1);
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), 1) << "the new last row";
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), 1);
  EXPECT_EQ(ListView_GetNextItem(list_, 1, LVNI_SELECTED), -1) << "one row selected";
  for (const INT32 id : {added[1], added[2]}) {
    const std::string key = std::to_string(id);
    EXPECT_FALSE(KeyView(u"Sources\\" + std::u16string(key.begin(), key.end())).Exists()) << id;
  }
  const std::string kept = std::to_string(added[0]);
  EXPECT_TRUE(KeyView(u"Sources\\" + std::u16string(kept.begin(), kept.end())).Exists());
}

// A tap below the rows takes the selection away and leaves the focus where it was; "Add..." and
// "Remove..." act on the focused row, and select it again first, so the row they act on is the
// one the list shows as chosen, whatever the user then answers.
TEST_F(ServiceSourcesPage, TheButtonsSelectTheFocusedRowBeforeTheyAct) {
  ASSERT_NE(session_->AddSource(u"Spare source", u"\\Windows\\Spare.tpl"), 0);
  UseScreen(240, 320, 96);
  Start();
  ASSERT_NE(TurnTo(1), nullptr);
  list_ = GetDlgItem(page_, 1023);
  ASSERT_EQ(ListView_GetItemCount(list_), 2);
  const int spare = RowOf(list_, u"Spare source");
  RECT client{};
  ASSERT_TRUE(GetClientRect(list_, &client));
  const auto unselect = [&] {
    ASSERT_TRUE(TapRow(list_, spare));
    ASSERT_TRUE(TapAt(list_, POINT{client.right / 2, client.bottom - 4}));  // below the two rows
    ASSERT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), -1);
    ASSERT_EQ(ListView_GetNextItem(list_, -1, LVNI_FOCUSED), spare);
  };

  unselect();
  EXPECT_TRUE(Tap(GetDlgItem(page_, 1054)));
  EXPECT_EQ(AnswerBox(IDNO), "Qor Weather Service|Are you sure you want to delete the selected source?");
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), spare) << "Remove";
  EXPECT_EQ(ListView_GetItemCount(list_), 2) << "answered No";

  unselect();
  EXPECT_TRUE(Tap(GetDlgItem(page_, 1025)));
  const HWND dialog = WaitDialog();
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), spare) << "Add, cancelled";
  EXPECT_EQ(ListView_GetItemCount(list_), 2);
}

// The sources' names show whole at every screen shape where the page's width holds them (measured
// in the list's font, with the room a row keeps either side of its text): the list keeps "Add..."
// and "Remove..." beside it while every name fits there, and takes the page's width, the buttons
// in a row under it, where a name would be cut beside them. The buttons stay whole in the page,
// clear of the list.
using SourcesShape = DeviceShape;

class ServiceSourcesShapes : public ServiceSourcesPage, public ::testing::WithParamInterface<SourcesShape> {
 protected:
  int S(int v96) const { return (v96 * GetParam().dpi + 48) / 96; }
  static RECT InPage(HWND control, HWND page) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_P(ServiceSourcesShapes, NamesShowWholeWhereThePageHoldsThem) {
  const SourcesShape& shape = GetParam();
  ASSERT_NE(session_->AddSource(u"US National Weather Service", u"\\Windows\\National.tpl"), 0);
  UseScreen(shape.width, shape.height, shape.dpi);
  Start();
  ASSERT_NE(TurnTo(1), nullptr);
  ASSERT_TRUE(Idle());
  list_ = GetDlgItem(page_, 1023);
  ASSERT_EQ(ListView_GetItemCount(list_), 2);
  Keep(ScreenPng(), std::string("service_options_sources_names_") + shape.name + ".png");

  HDC dc = GetDC(list_);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
  int widest = 0;
  for (int row = 0; row < ListView_GetItemCount(list_); ++row) {
    const std::u16string text = RowText(list_, row);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max<int>(widest, size.cx + 2 * S(4));  // a row's room either side of its text
  }
  SelectObject(dc, old);
  ReleaseDC(list_, dc);

  RECT page{}, listClient{};
  GetClientRect(page_, &page);
  GetClientRect(list_, &listClient);
  const RECT list = InPage(list_, page_);
  const int border = (list.right - list.left) - (listClient.right - listClient.left);
  // The most a row could have: the page's width less the list's margins, border and scroll bar.
  const int room = page.right - 2 * S(5) - border - GetSystemMetrics(SM_CXVSCROLL);
  ASSERT_LE(widest, room) << "the page is too narrow for the name at all";
  const int shown = std::min<int>(static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0)), listClient.right - listClient.left);
  EXPECT_LE(widest, shown) << "\"US National Weather Service\" is cut: " << shown << " pixels for " << widest;
  for (int id : {1025, 1054}) {
    const HWND button = GetDlgItem(page_, id);
    ASSERT_TRUE(IsWindowVisible(button)) << id;
    const RECT r = InPage(button, page_);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= page.right && r.bottom <= page.bottom) << id << " is not whole in the page";
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &r, &list)) << id << " lies on the list";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ServiceSourcesShapes,
                         ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

TEST_F(ServiceSourcesPage, TheServicesShowOptionsCommandStartsTheProgramOnItsSyncPage) {
  namespace fs = std::filesystem;
  fs::copy_file(BuildOutput("Quillon.exe"), device_.HostPath("Windows/Quillon.exe"));
  ASSERT_TRUE(StartScreen());
  session_->StartClient("asker", {"options", "1"});
  ASSERT_TRUE(session_->WaitForLine("asker", "options shown"));
  HWND sheet = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (sheet = FindWindowW(nullptr, u"Options")) != nullptr; }))
      << "the service started the options program";
  // The page in front, once made, by its caption.
  std::u16string shown;
  WaitUntil([&] {
    WCHAR caption[32] = {};
    GetWindowTextW(PropSheet_GetCurrentPageHwnd(sheet), caption, 32);
    shown = caption;
    return !shown.empty();
  });
  EXPECT_EQ(shown, u"Sync") << "the Sync page, whatever page was asked for";
  PostMessageW(sheet, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sheet); }));
}

}  // namespace
}  // namespace qor::test
