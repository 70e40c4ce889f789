// The command window's decoder, driven directly with the WM_COPYDATA a client would send: what
// each command answers, what it changes in the store and what it posts to the service's other
// windows, and how malformed payloads are answered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "command_test_support.h"
#include "commands/CommandIds.h"
#include "commands/WeatherCommands.h"
#include "registry_view.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"

namespace {

using qor::test::Command;
using qor::test::KeyView;
using qor::test::Payload;
using qor::test::RecordingWindow;

// These handles name no real window; the decoder stores them and posts them back as lParam, and
// the tests compare them as numbers.
HWND FakeWindow(ULONG_PTR value) { return reinterpret_cast<HWND>(value); }

// The two recording windows stand in for the service's worker and internal windows and capture
// what is posted to them; commands_ is declared after store_ and windows_ so both exist when it is
// constructed from them.
class CommandDecoderTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(worker_.Created());
    ASSERT_TRUE(internal_.Created());
    commands_.SetWorkerWindow(worker_.Handle());
    commands_.SetInternalWindow(internal_.Handle());
  }

  // Calls the decoder directly with the copy-data block a client's WM_COPYDATA would carry, the
  // command in its dwData.
  LRESULT Send(HWND sender, ULONG_PTR command, const Payload& payload = Payload()) {
    const COPYDATASTRUCT cds = Command(command, payload);
    return commands_.OnCommand(sender, &cds);
  }
  // Register's payload is two strings: name, then group.
  LRESULT Register(const std::u16string& name, const std::u16string& group = u"") {
    return Send(kSender, WEATHER_CMD_REGISTER_CLIENT, Payload().String(name).String(group));
  }
  LRESULT Attach(HWND sender, const std::u16string& name) {
    return Send(sender, WEATHER_CMD_ATTACH, Payload().String(name));
  }
  // AddRequest's payload is a 32-bit source followed by the code string.
  LRESULT AddRequest(HWND sender, int32_t source, const std::u16string& code) {
    return Send(sender, WEATHER_CMD_ADD_REQUEST, Payload().Int(source).String(code));
  }

  // The store as the registry shows it, to tell that a command changed nothing.
  std::vector<std::u16string> Snapshot() {
    // Lists the subkeys of the three keys, each prefixed with its key's name.
    std::vector<std::u16string> all;
    for (const auto* key : {u"Clients", u"Requests", u"RequestClients"})
      for (const auto& name : KeyView(key).Subkeys()) all.push_back(std::u16string(key) + u"\\" + name);
    return all;
  }

  const HWND kSender = FakeWindow(0x7001);
  const HWND kOther = FakeWindow(0x7002);
  CWeatherStore store_;
  CClientWindows windows_;
  CWeatherCommands commands_{store_, windows_};
  RecordingWindow worker_;
  RecordingWindow internal_;
};

TEST_F(CommandDecoderTest, RegisterAndUnregister) {
  // Client ids are given out 1, 2 in order of registration.
  EXPECT_EQ(Register(u"Nimbra"), 1);
  EXPECT_EQ(Register(u"Tessoly", u"g"), 2);
  EXPECT_EQ(Register(u"Nimbra", u"g"), 1) << "an existing name keeps its id";
  EXPECT_EQ(KeyView(u"Clients\\Nimbra").String(u"Group"), u"g") << "and its group is replaced";
  // An empty name is refused with 0.
  EXPECT_EQ(Register(u""), 0);

  // Removing a name that was never registered still answers 1; only a payload without a name
  // answers 0.
  EXPECT_EQ(Send(kSender, WEATHER_CMD_UNREGISTER_CLIENT, Payload().String(u"Unknown")), 1);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_UNREGISTER_CLIENT, Payload().String(u"Nimbra")), 1);
  EXPECT_FALSE(KeyView(u"Clients\\Nimbra").Exists());
  EXPECT_EQ(Send(kSender, WEATHER_CMD_UNREGISTER_CLIENT), 0) << "no name";
  EXPECT_TRUE(KeyView(u"Clients\\Tessoly").Exists());
}

TEST_F(CommandDecoderTest, AttachRecordsTheSenderAndAsksForItsData) {
  // Attaching needs a registered name; after this refusal the sender has no client, so its request
  // is refused and nothing is posted.
  EXPECT_EQ(Attach(kSender, u"Nimbra"), 0) << "never registered";
  EXPECT_EQ(AddRequest(kSender, 1, u"x"), 0) << "so nothing was recorded";
  EXPECT_TRUE(internal_.Settle().empty());

  Register(u"Nimbra");
  EXPECT_EQ(Attach(kSender, u"Nimbra"), 1);
  // The message is posted, not sent, so the test waits for it: wParam holds the client id 1 and
  // lParam the sender's handle.
  auto posted = internal_.WaitFor(1);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_WEATHER_SEND_CLIENT));
  EXPECT_EQ(posted[0].wParam, 1u);
  EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(kSender));

  internal_.Clear();
  EXPECT_EQ(Attach(nullptr, u"Nimbra"), 1) << "a null sender attaches, but nothing is sent to it";
  EXPECT_TRUE(internal_.Settle().empty());
}

// Detach answers 1 only while the sender is attached, so a second one answers 0.
TEST_F(CommandDecoderTest, DetachAnswersWhetherTheSenderWasAttached) {
  Register(u"Nimbra");
  EXPECT_EQ(Send(kSender, WEATHER_CMD_DETACH), 0);
  Attach(kSender, u"Nimbra");
  EXPECT_EQ(AddRequest(kSender, 1, u"x"), 1);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_DETACH), 1);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_DETACH), 0);
  // A detached sender is nobody for the commands that need one.
  EXPECT_EQ(AddRequest(kSender, 1, u"y"), 0);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_REMOVE_REQUEST, Payload().Int(1)), 0);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_REMOVE_ALL_REQUESTS), 0);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_UPDATE_ALL_DUE), 0);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_UPDATE_ALL), 0);
  // The one request added before the detach is still stored; detaching removes no requests.
  EXPECT_EQ(KeyView(u"Requests").Subkeys(), (std::vector<std::u16string>{u"1"}));
}

TEST_F(CommandDecoderTest, RequestsComeAndGoForTheAttachedSender) {
  Register(u"Nimbra");
  Attach(kSender, u"Nimbra");
  internal_.WaitFor(1);
  internal_.Clear();

  // A sender that never attached is refused and no Requests key is made.
  EXPECT_EQ(AddRequest(kOther, 1, u"52.520|13.405"), 0) << "a window that never attached";
  EXPECT_FALSE(KeyView(u"Requests").Exists());

  EXPECT_EQ(AddRequest(kSender, 1, u"52.520|13.405"), 1);
  EXPECT_EQ(AddRequest(kSender, 4, u"NOXX0029"), 2);
  // The same source and code give back the existing id 1; each add, the repeat too, posts a send
  // for its request, which makes three posts.
  EXPECT_EQ(AddRequest(kSender, 1, u"52.520|13.405"), 1);
  const auto posted = internal_.WaitFor(3);
  ASSERT_EQ(posted.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(posted[i].message, static_cast<UINT>(WM_WEATHER_SEND_REQUEST));
    EXPECT_EQ(posted[i].lParam, reinterpret_cast<LPARAM>(kSender));
  }
  EXPECT_EQ(posted[1].wParam, 2u);

  // The check looks at every stored request, so any sender may ask; after request 2 is removed,
  // source 4 is no longer in use.
  EXPECT_EQ(Send(kSender, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(4)), 1);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(5)), 0);
  EXPECT_EQ(Send(kOther, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(1)), 1) << "needs no attachment";
  EXPECT_EQ(Send(kSender, WEATHER_CMD_REMOVE_REQUEST, Payload().Int(2)), 1);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_IS_SOURCE_IN_USE, Payload().Int(4)), 0);
  // Removing all requests also empties RequestClients.
  EXPECT_EQ(Send(kSender, WEATHER_CMD_REMOVE_ALL_REQUESTS), 1);
  EXPECT_TRUE(KeyView(u"Requests").Subkeys().empty());
  EXPECT_TRUE(KeyView(u"RequestClients").Subkeys().empty());
}

TEST_F(CommandDecoderTest, UpdateCommandsArePostedToTheWorker) {
  Register(u"Nimbra");
  Attach(kSender, u"Nimbra");
  // Request id 0 and a missing id are refused, so only four of the six commands post anything.
  EXPECT_EQ(Send(kOther, WEATHER_CMD_UPDATE_REQUEST_DUE, Payload().Int(0)), 0) << "request 0";
  EXPECT_EQ(Send(kOther, WEATHER_CMD_UPDATE_REQUEST, Payload()), 0) << "no request id";
  EXPECT_NE(Send(kOther, WEATHER_CMD_UPDATE_REQUEST_DUE, Payload().Int(7)), 0) << "needs no attachment";
  EXPECT_NE(Send(kOther, WEATHER_CMD_UPDATE_REQUEST, Payload().Int(-1)), 0);
  EXPECT_NE(Send(kSender, WEATHER_CMD_UPDATE_ALL_DUE), 0);
  EXPECT_NE(Send(kSender, WEATHER_CMD_UPDATE_ALL), 0);
  const auto posted = worker_.WaitFor(4);
  ASSERT_EQ(posted.size(), 4u);
  // The single-request form puts the request id in lParam and 0 in wParam; the all-requests form
  // puts the sender's client id in wParam and 0 in lParam.
  EXPECT_EQ(posted[0].message, 1126u);
  EXPECT_EQ(posted[0].wParam, 0u);
  EXPECT_EQ(posted[0].lParam, 7);
  EXPECT_EQ(posted[1].message, 1127u);
  // -1 is passed on as its 32-bit pattern rather than refused.
  EXPECT_EQ(static_cast<UINT32>(posted[1].lParam), 0xFFFFFFFFu);
  EXPECT_EQ(posted[2].message, 1126u);
  EXPECT_EQ(posted[2].wParam, 1u) << "the sender's client id";
  EXPECT_EQ(posted[2].lParam, 0);
  EXPECT_EQ(posted[3].message, 1127u);

  // Without a worker window nothing can be posted.
  commands_.SetWorkerWindow(nullptr);
  // With no worker window both forms answer 0.
  EXPECT_EQ(Send(kOther, WEATHER_CMD_UPDATE_REQUEST, Payload().Int(7)), 0);
  EXPECT_EQ(Send(kSender, WEATHER_CMD_UPDATE_ALL), 0);
}

TEST_F(CommandDecoderTest, UnknownCommandsAndMissingDataAnswerZero) {
  // Unknown command ids, here 13 and all bits set, answer 0, as do a null block and a null
  // OnCopyData.
  EXPECT_EQ(Send(kSender, 13, Payload().Int(1)), 0);
  EXPECT_EQ(Send(kSender, static_cast<ULONG_PTR>(-1)), 0);
  EXPECT_EQ(commands_.OnCommand(kSender, nullptr), 0);
  EXPECT_EQ(CWeatherCommands::OnCopyData(kSender, nullptr, nullptr), 0);
  // A payload pointer with no bytes counts as empty.
  COPYDATASTRUCT cds{WEATHER_CMD_REGISTER_CLIENT, 0, nullptr};
  EXPECT_EQ(commands_.OnCommand(kSender, &cds), 0);
}

// Payloads that are cut short, announce more than they carry or are plainly wrong: each is
// answered 0 and leaves the store as it was. Bytes after the last field are not looked at.
TEST_F(CommandDecoderTest, MalformedPayloadsChangeNothing) {
  // A client, an attachment and a request are stored first, so any change a bad payload made would
  // show in the snapshot.
  Register(u"Nimbra");
  Attach(kSender, u"Nimbra");
  AddRequest(kSender, 1, u"x");
  const auto before = Snapshot();

  struct Case {
    const char* what;
    ULONG_PTR command;
    Payload payload;
  };
  // Strings are a 32-bit character count then UTF-16 characters; "count wraps when doubled" uses
  // INT32_MIN + 2, which doubled in 32 bits is 4, exactly the bytes of "Ne", and "odd byte" gives
  // 3 bytes where a count of 2 needs 4.
  const Case cases[] = {
      {"register: empty", WEATHER_CMD_REGISTER_CLIENT, Payload()},
      {"register: count cut short", WEATHER_CMD_REGISTER_CLIENT, Payload().Raw({3, 0, 0})},
      {"register: no group", WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"New")},
      {"register: group cut short", WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"New").Raw({1, 0})},
      {"register: name longer than the payload", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(4).Chars(u"New")},
      {"register: odd byte", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(2).Chars(u"N").Raw({'e'})},
      {"register: negative count", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(-1).String(u"g")},
      {"register: huge count", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(0x7FFFFFFF).Chars(u"New")},
      {"register: count wraps when doubled", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(INT32_MIN + 2).Chars(u"Ne")},
      {"register: name of a 0 character", WEATHER_CMD_REGISTER_CLIENT, Payload().Int(1).Chars(std::u16string(1, 0)).String(u"")},
      {"register: backslash", WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"a\\b").String(u"")},
      {"unregister: cut short", WEATHER_CMD_UNREGISTER_CLIENT, Payload().Int(6).Chars(u"Nimbr")},
      {"attach: cut short", WEATHER_CMD_ATTACH, Payload().Raw({1})},
      {"add: no code", WEATHER_CMD_ADD_REQUEST, Payload().Int(2)},
      {"add: source cut short", WEATHER_CMD_ADD_REQUEST, Payload().Raw({2, 0})},
      {"add: code cut short", WEATHER_CMD_ADD_REQUEST, Payload().Int(2).Int(10).Chars(u"abc")},
      {"remove: no id", WEATHER_CMD_REMOVE_REQUEST, Payload()},
      {"remove: id cut short", WEATHER_CMD_REMOVE_REQUEST, Payload().Raw({1, 0, 0})},
      {"update: id cut short", WEATHER_CMD_UPDATE_REQUEST, Payload().Raw({1})},
      {"in use: no id", WEATHER_CMD_IS_SOURCE_IN_USE, Payload()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(kSender, c.command, c.payload), 0) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
  EXPECT_EQ(Register(u"Nimbra"), 1) << "still answering";
  // Bytes after the group are ignored, so "Extra" is registered with the next id, 2.
  EXPECT_EQ(Send(kSender, WEATHER_CMD_REGISTER_CLIENT, Payload().String(u"Extra").String(u"").Raw({9, 9, 9})), 2)
      << "trailing bytes";
  // The string ends at its first 0 character.
  EXPECT_EQ(Send(kSender, WEATHER_CMD_REGISTER_CLIENT,
                 Payload().Int(5).Chars(u"Extra").Int(3).Chars(std::u16string(u"g\0h", 3))),
            2);
  EXPECT_EQ(KeyView(u"Clients\\Extra").String(u"Group"), u"g");
}

// The fake program stands at the options program's path on the device and writes its command line
// to options_started.txt in the device root.
class ShowOptionsTest : public CommandDecoderTest {
 protected:
  void InstallOptionsProgram() {
    std::filesystem::copy_file(qor::test::BuildOutput("fake_options_program"), device_.HostPath("\\Windows\\Quillon.exe"));
  }
  // The command line the program noted, or "(not started)".
  std::string StartedWith() {
    const auto file = device_.Root() / "options_started.txt";
    // After the wait, a file still missing gives "(not started)"; the file is removed after
    // reading so the next call waits for a new start.
    qor::test::WaitUntil([&] { return std::filesystem::exists(file); });
    std::ifstream in(file);
    if (!in) return "(not started)";
    std::string line;
    std::getline(in, line);
    std::filesystem::remove(file);
    return line;
  }
};

TEST_F(ShowOptionsTest, StartsTheOptionsProgramWithThePage) {
  // With no program installed the command answers 0.
  EXPECT_EQ(Send(kOther, WEATHER_CMD_SHOW_OPTIONS, Payload().Int(3)), 0) << "no program installed";
  InstallOptionsProgram();
  EXPECT_EQ(Send(kOther, WEATHER_CMD_SHOW_OPTIONS, Payload().Int(3)), 1);
  EXPECT_EQ(StartedWith(), "3");
  // Two bytes are too short for a page number, which is then taken as page 0; the command still
  // answers 1.
  EXPECT_EQ(Send(kOther, WEATHER_CMD_SHOW_OPTIONS, Payload().Raw({1, 2})), 1) << "a missing page is page 0";
  EXPECT_EQ(StartedWith(), "0");
  EXPECT_EQ(Send(kOther, WEATHER_CMD_SHOW_OPTIONS, Payload().Int(-1)), 1);
  // -1 reaches the program as its unsigned decimal form.
  EXPECT_EQ(StartedWith(), "4294967295");
}

}  // namespace
