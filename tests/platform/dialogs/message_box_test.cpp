// Message boxes: scripted and headless answers, and the box drawn when a screen is there.
#include "dialog_test_support.h"
#include "near_colour.h"
#include "test_paths.h"

#include <win/device.h>
#include <win/device_sockets.h>
#include <win/system_info.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace dialog_test;

class MessageBoxes : public DialogTest {};

// Stands in for the screen program: its control socket is there and takes connections.
class FakeScreen {
 public:
  FakeScreen() {
    const std::string path = qor::device::SocketPath(qor::device::Root(), "screen.sock").string();
    EXPECT_TRUE(qor::device::MakeSocketFolder(qor::device::Root(), path));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd_, 16), 0);
  }
  ~FakeScreen() { close(fd_); }

 private:
  int fd_ = -1;
};

void Pump(HWND box) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageW(box, &msg)) DispatchMessageW(&msg);
}

TEST_F(MessageBoxes, WithoutAScreenTheyTakeScriptedAnswersThenTheirDefaultButton) {
  HWND owner = MakeOwner();  // a shown window, but no screen: nobody could answer
  qor::ui::ScriptMessageBoxAnswers({IDNO});
  EXPECT_EQ(MessageBoxW(owner, u"Go?", u"Ask", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"Sure?", u"Ask", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Line one\nline two", u"Note", MB_OK), IDOK);
  auto log = qor::ui::MessageBoxLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "Ask|Go?|7");
  EXPECT_EQ(log[3], "Note|Line one line two|1");
  DestroyWindow(owner);
}

// Scripted answers are a test's hook: a program of a device not staged for tests (as `make run`
// stages one: its environment names no test device) never takes them and leaves them queued, and
// on a test's device an answer that is none of the box's buttons is dropped, and said.
TEST_F(MessageBoxes, ScriptedAnswersActOnlyOnATestDeviceAndOnlyAsTheBoxsButtons) {
  const auto answers = qor::device::RunFolder() / "msgbox-answers";
  std::ofstream(answers, std::ios::binary | std::ios::trunc) << "7\n";
  const pid_t program = fork();
  if (program == 0) {
    unsetenv("QOR_TEST_DEVICE");
    _exit(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO));
  }
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), IDYES) << "a scripted answer taken on a device not staged for tests";
  std::ifstream in(answers, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "7\n");

  // On the test's own device: 12345 and IDOK (1) are no buttons of a yes/no box.
  std::ofstream(answers, std::ios::binary | std::ios::trunc) << "12345\n1\n7\n";
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO), IDNO) << "7 is the box's own";
}

// "run/msgbox-answers" and "run/msgbox.log" are shared with every process of the device. What
// another process put there is taken only as a regular file of the device's user, within size,
// each answer a decimal line; anything else is refused, written through never, and left as it is.
TEST_F(MessageBoxes, HostileAnswerAndLogFilesAreRefusedAndLeftAsTheyAre) {
  const auto run = qor::device::RunFolder();
  const auto answers = run / "msgbox-answers";
  const auto log = run / "msgbox.log";
  const auto outside = device_.Root() / "outside";
  auto write = [](const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  };
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto clear = [&] {
    for (const auto& path : {answers, log, outside}) std::filesystem::remove(path);
  };

  // The well-formed queue, as another process may have written it: spaces and a last line
  // without its end are fine.
  clear();
  write(answers, " 7 \n\n2");
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO), IDNO);
  EXPECT_EQ(read(answers), "2\n") << "the answer taken is gone, the rest kept";
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(read(log), "Ask|Go?|7\nAsk|Go?|2\n");
  struct stat st {};
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the log is the device user's alone";

  struct Case {
    std::function<void()> plant;
    std::string what;
  };
  const std::string big(64 * 1024 + 1, '\n');
  const Case cases[] = {
      {[&] { write(answers, "7\nseven\n"); }, "a line that is no number"},
      {[&] { write(answers, "99999999999\n"); }, "a number past an int"},
      {[&] { write(answers, "7" + big); }, "a queue longer than 64 KiB"},
      {[&] {
         write(outside, "7\n");
         std::filesystem::create_symlink(outside, answers);
       },
       "a link to answers elsewhere"},
      {[&] { ASSERT_EQ(mkfifo(answers.c_str(), 0600), 0); }, "a FIFO (opened without waiting)"},
      {[&] {
         write(answers, "7\n");
         ASSERT_EQ(chown(answers.c_str(), 65534, 65534), 0);
       },
       "another user's file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    c.plant();
    const std::string before = std::filesystem::is_regular_file(answers) ? read(answers) : "";
    EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_YESNO), IDYES) << "no scripted answer: the default button";
    qor::ui::ScriptMessageBoxAnswers({IDNO});
    if (std::filesystem::is_regular_file(answers)) {
      EXPECT_EQ(read(answers), before) << "left as it was";
    }
    if (std::filesystem::exists(outside)) {
      EXPECT_EQ(read(outside), "7\n") << "not written through the link";
    }
  }

  // The log: a link is not written through, a FIFO wedges nobody, a huge log is not read.
  clear();
  write(outside, "");
  std::filesystem::create_symlink(outside, log);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_OK), IDOK);
  EXPECT_EQ(read(outside), "") << "nothing written through the link";
  EXPECT_TRUE(qor::ui::MessageBoxLog().empty());
  clear();
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  EXPECT_EQ(MessageBoxW(nullptr, u"Go?", u"Ask", MB_OK), IDOK);
  EXPECT_TRUE(qor::ui::MessageBoxLog().empty());
  clear();
  write(log, std::string(4 * 1024 * 1024 + 1, 'x'));
  EXPECT_TRUE(qor::ui::MessageBoxLog().empty()) << "a log past 4 MiB is refused, not read whole";
  clear();
}

TEST_F(MessageBoxes, DrawnBoxIsModalOverItsOwnerAndAnsweredByKeys) {
  FakeScreen screen;
  HWND owner = MakeOwner();
  struct Case {
    UINT type;
    std::vector<UINT> messages;  // keys, or WM_CANCELMODE
    int answer;
  };
  const Case cases[] = {
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {VK_RETURN}, IDNO},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, {VK_ESCAPE}, IDCANCEL},
      {MB_OK | MB_ICONHAND, {VK_ESCAPE}, IDOK},              // a lone OK is what Esc means
      {MB_YESNO, {VK_ESCAPE, VK_RIGHT, 0, VK_RETURN}, IDNO}, // no Cancel: Esc does nothing
      {MB_YESNO | MB_DEFBUTTON2, {WM_CANCELMODE}, IDNO},     // cancelled from outside: the default
  };
  for (const Case& c : cases) {
    bool ownerEnabled = true;
    qor::ui::OpenedKind kind = qor::ui::OpenedKind::Dialog;
    qor::ui::SetOpenedHook([&](const qor::ui::Opened& what) {
      kind = what.kind;
      ownerEnabled = IsWindowEnabled(owner) != FALSE;
      for (UINT m : c.messages) {
        if (m == WM_CANCELMODE) PostMessageW(what.window, WM_CANCELMODE, 0, 0);
        else if (m) PostMessageW(GetFocus(), WM_KEYDOWN, m, 0);
        else Pump(what.window);  // keys so far taken, so the next goes where the focus is now
      }
    });
    EXPECT_EQ(MessageBoxW(owner, u"Go?", u"Ask", c.type), c.answer) << c.type;
    EXPECT_EQ(kind, qor::ui::OpenedKind::MessageBox);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  EXPECT_EQ(qor::ui::MessageBoxLog().back(), "Ask|Go?|7");
  DestroyWindow(owner);
}

// The box as drawn at both screen classes: caption strip, icon, text and frame at the places
// the device's sizes give (8-pixel margins, 20-pixel caption, 24-pixel icon at 96 dpi).
TEST_F(MessageBoxes, DrawnBoxLooksTheSameAtBothScreenClasses) {
  FakeScreen screen;
  struct ScreenClass {
    int width, height, dpi;
    POINT caption, iconCentre, frame;
    const char* picture;
  };
  for (const ScreenClass& s : {ScreenClass{480, 640, 192, {440, 20}, {40, 84}, {0, 100}, "message_box_480x640.png"},
                               ScreenClass{240, 320, 96, {220, 10}, {20, 42}, {0, 50}, "message_box_240x320.png"}}) {
    qor::device_settings::Settings settings;
    settings.screenWidth = s.width;
    settings.screenHeight = s.height;
    settings.dpiX = settings.dpiY = s.dpi;
    ASSERT_TRUE(qor::device_settings::Write(settings));
    HWND owner = MakeOwner();
    qor::ui::SetOpenedHook([&](const qor::ui::Opened& what) {
      UpdateWindow(what.window);
      HDC dc = GetDC(what.window);
      EXPECT_TRUE(NearColour(GetPixel(dc, s.caption.x, s.caption.y), GetSysColor(COLOR_HIGHLIGHT))) << s.picture;
      EXPECT_TRUE(NearColour(GetPixel(dc, s.iconCentre.x + s.dpi / 24, s.iconCentre.y + s.dpi / 24), RGB(210, 30, 30)))
          << s.picture;
      EXPECT_TRUE(NearColour(GetPixel(dc, s.frame.x, s.frame.y), GetSysColor(COLOR_WINDOWFRAME))) << s.picture;
      // Some of the text is drawn in the text colour right of the icon.
      int dark = 0;
      for (int y = s.iconCentre.y - s.dpi / 8; y < s.iconCentre.y + s.dpi / 8; ++y)
        for (int x = s.iconCentre.x * 2; x < s.width / 2; ++x) dark += NearColour(GetPixel(dc, x, y), GetSysColor(COLOR_WINDOWTEXT));
      EXPECT_GT(dark, 10) << s.picture;
      ReleaseDC(what.window, dc);
      auto png = qor::test::PictureFolder() / s.picture;
      std::filesystem::create_directories(png.parent_path());
      EXPECT_TRUE(qor::gdi::SaveBitmapAsPng(qor::gdi::WindowSurface(what.window), png.string()));
      PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(MessageBoxW(owner, u"Connection to GPS failed.", u"QOR Weather", MB_OK | MB_ICONHAND), IDOK);
    DestroyWindow(owner);
  }
}

}  // namespace
