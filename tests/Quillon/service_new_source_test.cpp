// Adding a weather source on the Sources page as a user does it: "Add...", the new-source
// dialog, its file browser walked by taps and soft keys, and the checks of its OK.
#include "device_session.h"
#include "quillon_screen.h"
#include "picture_probes.h"
#include "registry_view.h"
#include "test_paths.h"

#include <win/controls.h>
#include <win/list_view.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace qor::test {
namespace {

struct ScreenCase {
  const char* name;
  int width, height, dpi;
  uint64_t dialogPicture, browserPicture;
};

class NewSource : public QuillonScreen {
 protected:
  void SetUp() override {
    QuillonScreen::SetUp();
    session_ = std::make_unique<CDeviceSession>(device_);
    ASSERT_TRUE(session_->Start());
    namespace fs = std::filesystem;
    fs::create_directories(device_.HostPath("\\My Documents\\Sources"));
    fs::create_directories(device_.HostPath("\\My Documents\\Empty"));
    fs::copy_file(BuildOutput("TestProvider.dll"), device_.HostPath("\\My Documents\\Sources\\TestProvider.dll"));
    std::ofstream(device_.HostPath("\\My Documents\\Sources\\Foo.tpl")) << "template";
  }
  void TearDown() override {
    QuillonScreen::TearDown();
    session_.reset();
  }

  // The Sources page, then "Add...": the new-source dialog.
  HWND OpenDialog(int width, int height, int dpi) {
    UseScreen(width, height, dpi);
    Start();
    TurnTo(1);
    list_ = GetDlgItem(page_, 1023);
    EXPECT_TRUE(Tap(GetDlgItem(page_, 1025)));
    return WaitDialog();
  }
  // "Browse" in the new-source dialog: the file browser.
  HWND Browse(HWND dialog) {
    EXPECT_TRUE(Tap(GetDlgItem(dialog, 1028)));
    return WaitDialog(dialog);
  }
  // In the browser: a tap on the row named `name`, at a user's pace (two quick taps on the same
  // place are a double tap).
  void Choose(HWND browser, const std::u16string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const HWND files = GetDlgItem(browser, 102);
    const int row = RowOf(files, name);
    ASSERT_GE(row, 0) << "no row " << std::string(name.begin(), name.end());
    ASSERT_TRUE(TapRow(files, row));
  }
  std::vector<std::u16string> Offered(HWND dialog) {
    const HWND types = GetDlgItem(dialog, 1044);
    std::vector<std::u16string> texts;
    for (int i = 0; i < SendMessageW(types, CB_GETCOUNT, 0, 0); ++i) {
      WCHAR text[64] = {};
      SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
    return texts;
  }
  std::u16string Selected(HWND dialog) {
    const HWND types = GetDlgItem(dialog, 1044);
    WCHAR text[64] = {};
    SendMessageW(types, CB_GETLBTEXT, SendMessageW(types, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // Replaces the name field's text by typing.
  void TypeName(HWND dialog, const std::string& name) {
    const HWND field = GetDlgItem(dialog, 1029);
    ASSERT_TRUE(Tap(field));
    ASSERT_TRUE(Key("end"));
    for (size_t i = TextOf(field).size(); i > 0; --i) ASSERT_TRUE(Key("backspace"));
    ASSERT_TRUE(Type(name));
  }
  std::u16string UpButtonText(HWND browser) {
    const HWND bar = SHFindMenuBar(browser);
    WCHAR text[32] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT | TBIF_STATE | TBIF_BYINDEX;
    info.pszText = text;
    info.cchText = 32;
    SendMessageW(bar, TB_GETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&info));
    return (info.fsState & TBSTATE_ENABLED) ? std::u16string(text) : u"<greyed>" + std::u16string(text);
  }

  std::unique_ptr<CDeviceSession> session_;
  HWND list_ = nullptr;
};

class NewSourceOnScreen : public NewSource, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NewSourceOnScreen, AProviderLibraryChosenWithTheBrowserIsAddedWithItsOwnNameAndFirstType) {
  const ScreenCase& screen = GetParam();
  const HWND dialog = OpenDialog(screen.width, screen.height, screen.dpi);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1029)), u"new source");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1008)), u"");
  EXPECT_EQ(Offered(dialog), std::vector<std::u16string>{u"Custom"}) << "before a file is chosen, the type every source has";

  const HWND browser = Browse(dialog);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(TextOf(browser), u"Open");
  const HWND files = GetDlgItem(browser, 102);
  EXPECT_EQ(RowText(files, 0), u"Empty") << "it opens in the documents folder";
  EXPECT_EQ(RowText(files, 1), u"Sources");
  Choose(browser, u"Sources");
  EXPECT_EQ(ListView_GetItemCount(files), 1) << "only the type's files: no template";
  EXPECT_EQ(RowText(files, 0), u"TestProvider.dll");
  const Picture browserPicture = Shot(std::string("service_options_browser_") + screen.name);
  EXPECT_EQ(browserPicture.Hash(), screen.browserPicture) << "picture changed: see pictures/service_options_browser_" << screen.name << ".png";
  Choose(browser, u"TestProvider.dll");
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(browser));

  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1008)), u"\\My Documents\\Sources\\TestProvider.dll");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1029)), u"Test Provider") << "the provider's own name replaces the default";
  EXPECT_EQ(Offered(dialog), (std::vector<std::u16string>{u"ICAO", u"IATA", u"Custom"}));
  EXPECT_EQ(Selected(dialog), u"ICAO");
  const Picture dialogPicture = Shot(std::string("service_options_new_source_") + screen.name);
  EXPECT_EQ(dialogPicture.Hash(), screen.dialogPicture) << "picture changed: see pictures/service_options_new_source_" << screen.name << ".png";

  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(dialog));
  ASSERT_EQ(ListView_GetItemCount(list_), 2);
  const int row = RowOf(list_, u"Test Provider");
  EXPECT_EQ(ListView_GetNextItem(list_, -1, LVNI_SELECTED), row) << "the new source is selected";
  const DWORD id = *KeyView(u"Sources").Dword(u"MaxSourceID");
  const std::string key = "Sources\\" + std::to_string(id);
  const KeyView stored(std::u16string(key.begin(), key.end()));
  EXPECT_EQ(stored.String(u"Name"), u"Test Provider");
  EXPECT_EQ(stored.String(u"File"), u"\\My Documents\\Sources\\TestProvider.dll");
  EXPECT_EQ(stored.Dword(u"CodeType"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Screens, NewSourceOnScreen,
                         ::testing::Values(ScreenCase{"240x320", 240, 320, 96, 12459574408943743342u, 7545835424205053590u},
                                           ScreenCase{"480x640", 480, 640, 192, 12215221410028110319u, 16525519375673870715u}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 3); });

// The browser by keys: the Left arrow goes up a folder as the Up soft key does (the folder left
// selected again), does nothing at the root, and Down and Enter open a folder.
TEST_F(NewSource, TheLeftKeyGoesUpAFolderLikeUp) {
  const HWND dialog = OpenDialog(240, 320, 96);
  ASSERT_NE(dialog, nullptr);
  const HWND browser = Browse(dialog);
  ASSERT_NE(browser, nullptr);
  const HWND files = GetDlgItem(browser, 102);
  const int documentsCount = ListView_GetItemCount(files);
  ASSERT_TRUE(Key("left"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(UpButtonText(browser), u"<greyed>") << "Left went to the root";
  const int documentsRow = RowOf(files, u"My Documents");
  ASSERT_GE(documentsRow, 0);
  EXPECT_EQ(ListView_GetNextItem(files, -1, LVNI_SELECTED), documentsRow) << "the folder left is selected";
  const int rootCount = ListView_GetItemCount(files);
  ASSERT_TRUE(Key("left"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ListView_GetItemCount(files), rootCount) << "at the root Left does nothing";
  EXPECT_EQ(UpButtonText(browser), u"<greyed>");
  // Back into My Documents by keys, then up again by Left.
  ASSERT_TRUE(Key("return"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(UpButtonText(browser), u"Up");
  EXPECT_EQ(ListView_GetItemCount(files), documentsCount);
  ASSERT_TRUE(Key("left"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ListView_GetNextItem(files, -1, LVNI_SELECTED), documentsRow);
  EXPECT_EQ(UpButtonText(browser), u"<greyed>");
  ASSERT_TRUE(Key("escape"));
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(browser));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(NewSource, EachCheckOfOKKeepsTheDialogOpenWithItsMessage) {
  session_->AddSource(u"Spare", u"\\My Documents\\Sources\\Foo.tpl");
  const HWND dialog = OpenDialog(240, 320, 96);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(TapDone());
  EXPECT_EQ(AnswerBox(IDOK), "Qor Weather Service|Invalid file name entered") << "no file chosen yet";

  TypeName(dialog, "my own");
  HWND browser = Browse(dialog);
  ASSERT_NE(browser, nullptr);
  // Up to the root, whose Up is blank and does nothing; into Windows and back.
  ASSERT_TRUE(Key("softkey1"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(UpButtonText(browser), u"<greyed>");
  ASSERT_TRUE(Key("softkey1"));
  ASSERT_TRUE(Idle());
  const HWND files = GetDlgItem(browser, 102);
  const int windowsRow = RowOf(files, u"Windows");
  ASSERT_GE(windowsRow, 0);
  Choose(browser, u"Windows");
  EXPECT_EQ(UpButtonText(browser), u"Up");
  ASSERT_TRUE(Key("softkey1"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ListView_GetNextItem(files, -1, LVNI_SELECTED), windowsRow) << "the folder left is selected again";
  Choose(browser, u"My Documents");
  Choose(browser, u"Empty");
  EXPECT_EQ(ListView_GetItemCount(files), 0);
  Keep(ScreenPng(), "service_options_browser_empty_240x320.png");
  ASSERT_TRUE(Key("softkey1"));
  ASSERT_TRUE(Idle());
  Choose(browser, u"Sources");
  // "All Files" shows the template too.
  const HWND types = GetDlgItem(browser, 103);
  ASSERT_TRUE(Tap(types));
  ASSERT_TRUE(Key("down down return"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(ListView_GetItemCount(files), 2);
  Choose(browser, u"Foo.tpl");
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_EQ(TextOf(GetDlgItem(dialog, 1029)), u"my own") << "a typed name is kept";
  EXPECT_EQ(Offered(dialog).size(), 9u) << "a template that declares nothing offers every type";
  EXPECT_EQ(Selected(dialog), u"Custom") << "the source's own default type";

  const struct {
    const char* name;
    const char* message;
  } refusals[] = {
      {" new source ", "Qor Weather Service|Invalid source name entered"},
      {"foreca", "Qor Weather Service|The source with given name already exists"},
      {"spare two", "Qor Weather Service|You cannot add the same weather source twice with the same city code type"},
  };
  for (const auto& refusal : refusals) {
    TypeName(dialog, refusal.name);
    ASSERT_TRUE(TapDone());
    EXPECT_EQ(AnswerBox(IDOK), refusal.message) << refusal.name;
    EXPECT_TRUE(IsWindow(dialog));
  }
  ASSERT_TRUE(Tap(GetDlgItem(dialog, 1044)));
  ASSERT_TRUE(Key("up return"));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Selected(dialog), u"QorID");
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(dialog)) << "the same file with another type is a source of its own";
  EXPECT_GE(RowOf(list_, u"spare two"), 0);
}

// The new-source dialog and its browser at the eight screen shapes, as first shown: the fields
// reach across the screen, the soft-key bar is painted with its "Cancel" from the start, the type
// list has the one type every source offers, and the browser shows its folder whole with "ok" in
// the title bar and "Cancel" on a soft key once each, under the same title strip as the dialog's.
struct Shape {
  int width, height, dpi;
  const char* name;
  uint64_t dialog, browser;
};

class NewSourceShapes : public NewSource, public ::testing::WithParamInterface<Shape> {
 protected:
  int S(int px96) const { return AtDpi(px96, GetParam().dpi); }
  // The dark pixels of the soft-key bar's texts: how many differ from its background.
  static int BarInk(const Picture& picture, HWND owner) {
    const RECT bar = OnScreen(SHFindMenuBar(owner));
    return InkPixels(picture, RECT{bar.left + 2, bar.top + 2, bar.right - 2, bar.bottom - 2}, picture.At(bar.left + 2, bar.top + 2));
  }
  // Where a dialog's title strip draws: its rule (the first row under the title that is black
  // across the dialog), the title's first column and how much of it is in the accent.
  struct TitleStrip {
    int rule = -1, textLeft = -1, accentPixels = 0;
  };
  static TitleStrip StripOf(const Picture& picture, HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    TitleStrip strip;
    const auto isBlack = [](COLORREF c) { return GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 40; };
    for (int y = client.top + 2; y < client.top + (client.bottom - client.top) / 3 && strip.rule < 0; ++y) {
      int black = 0;
      for (int x = client.left; x < client.right; ++x) black += isBlack(picture.At(x, y));
      if (black * 10 >= (client.right - client.left) * 9) strip.rule = y;
    }
    if (strip.rule < 0) return strip;
    for (int x = client.left; x < client.right && strip.textLeft < 0; ++x)
      for (int y = client.top; y < strip.rule; ++y)
        if (IsInk(picture.At(x, y), picture.At(client.left, client.top))) {
          strip.textLeft = x;
          break;
        }
    for (int y = client.top; y < strip.rule; ++y)
      for (int x = client.left; x < client.right; ++x) {
        const COLORREF c = picture.At(x, y);
        strip.accentPixels += std::abs(GetRValue(c) - 40) <= 24 && std::abs(GetGValue(c) - 86) <= 24 && std::abs(GetBValue(c) - 153) <= 24;
      }
    return strip;
  }
  Picture Pin(const std::string& name, uint64_t pinned) {
    Idle();
    const Picture picture = Shot(name);
    EXPECT_EQ(picture.Hash(), pinned) << "picture changed: see pictures/" << name << ".png";
    return picture;
  }
};

TEST_P(NewSourceShapes, FieldsFillTheWidthAndTheBarsAreWhole) {
  const Shape& shape = GetParam();
  const HWND dialog = OpenDialog(shape.width, shape.height, shape.dpi);
  ASSERT_NE(dialog, nullptr);
  RECT client{};
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const RECT name = OnScreen(GetDlgItem(dialog, 1029)), file = OnScreen(GetDlgItem(dialog, 1008)),
             browse = OnScreen(GetDlgItem(dialog, 1028)), types = OnScreen(GetDlgItem(dialog, 1044));
  // The right margin is the left one.
  for (const RECT& reaching : {name, types, browse})
    EXPECT_EQ(client.right - reaching.right, name.left - client.left) << "a field stops short";
  EXPECT_LE(file.right, browse.left) << "the file field runs under Browse";
  EXPECT_GE(file.right, browse.left - S(10)) << "a gap between the file field and Browse";
  EXPECT_EQ(Offered(dialog), std::vector<std::u16string>{u"Custom"}) << "the type every source offers, until a file says more";
  const Picture opened = Pin(std::string("service_options_new_source_open_") + shape.name, shape.dialog);
  EXPECT_GT(BarInk(opened, dialog), S(20)) << "the soft-key bar's Cancel is not painted";

  const HWND browser = Browse(dialog);
  ASSERT_NE(browser, nullptr);
  Choose(browser, u"Sources");
  EXPECT_EQ(TextOf(GetDlgItem(browser, 101)), u"\\My Documents\\Sources\\") << "the folder is cut";
  // "ok" is the title bar's; the soft keys are "Up" and "Cancel"; the dialog has no buttons of its own.
  const HWND bar = SHFindMenuBar(browser);
  ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2);
  EXPECT_EQ(UpButtonText(browser), u"Up");
  for (HWND child = GetWindow(browser, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR kind[16] = {};
    GetClassNameW(child, kind, 16);
    EXPECT_NE(std::u16string(kind), u"Button") << "a button of the dialog's own: " << std::string(TextOf(child).begin(), TextOf(child).end());
  }
  // The file type's field keeps the margin on the right that its label keeps on the left.
  RECT listClient{};
  GetClientRect(browser, &listClient);
  MapWindowPoints(browser, nullptr, reinterpret_cast<POINT*>(&listClient), 2);
  const RECT typeLabel = OnScreen(GetDlgItem(browser, 105)), typeField = OnScreen(GetDlgItem(browser, 103));
  EXPECT_EQ(listClient.right - typeField.right, typeLabel.left - listClient.left) << "the type's field keeps another margin";
  const Picture listed = Pin(std::string("service_options_browser_open_") + shape.name, shape.browser);
  EXPECT_GT(BarInk(listed, browser), S(20));
  // The browser's title strip is the dialog's: the title as far in, in the accent, over a black
  // rule at the same height.
  const TitleStrip dialogStrip = StripOf(opened, dialog), browserStrip = StripOf(listed, browser);
  ASSERT_GE(dialogStrip.rule, 0) << "no rule under the dialog's title";
  EXPECT_EQ(browserStrip.rule, dialogStrip.rule) << "the browser's title has no rule, or another height";
  EXPECT_NEAR(browserStrip.textLeft, dialogStrip.textLeft, S(1)) << "the browser's title is indented differently";
  EXPECT_GT(browserStrip.accentPixels, S(10)) << "the browser's title is not in the accent";
  ASSERT_TRUE(Key("escape"));
  ASSERT_TRUE(Call("idle 300 3000"));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Call("idle 300 3000"));
  EXPECT_FALSE(IsWindow(dialog));
}

INSTANTIATE_TEST_SUITE_P(Shapes, NewSourceShapes,
                         ::testing::Values(
                             Shape{240, 320, 96, "240x320", 10708836889172721890ull, 7545835424205053590ull}, Shape{480, 640, 192, "480x640", 15042164217689673179ull, 16525519375673870715ull},
                                           Shape{320, 240, 96, "320x240", 14592949895403250390ull, 8577379683049463646ull}, Shape{640, 480, 192, "640x480", 9099241347462450123ull, 5118056199584630219ull},
                                           Shape{320, 320, 131, "320x320", 11074694892625776114ull, 8910376984023908053ull}, Shape{480, 480, 192, "480x480", 12230269570352435675ull, 11739840119408258427ull},
                                           Shape{240, 240, 96, "240x240", 15547877994920895458ull, 11504918413300760982ull}, Shape{480, 800, 192, "480x800", 1575371392589220315ull, 10966672228305544571ull}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
