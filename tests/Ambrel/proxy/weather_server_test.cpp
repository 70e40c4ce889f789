// The server proxy against a stand-in service window in the test process: what each call sends,
// what it refuses without sending, and what the service's replies become.
#include <gtest/gtest.h>

#include <win/window.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "commands/CommandIds.h"
#include "objects/Exports.h"
#include "recording_client.h"
#include "streams/byte_storage.h"
#include "temp_device.h"
#include "window/hidden_window.h"
#include "wire_bytes.h"

namespace {

// One command as the fake service received it: the WM_COPYDATA dwData as the id, and a copy of the
// bytes.
struct Command {
  ULONG_PTR id;
  std::vector<BYTE> payload;
};

// Answers every command with `answer` and remembers it with the window that sent it.
class FakeService {
 public:
  FakeService() {
    m_window.SetCopyDataCallback(&FakeService::OnCopyData, this);
    // Registered under the service's class, which lets the proxy find this window. Without it,
    // every command fails, as in the first test.
    m_window.Create(kWeatherServiceClass);
  }
  ~FakeService() { m_window.Stop(); }

  std::vector<Command> Commands() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_commands;
  }
  HWND LastSender() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sender;
  }
  LRESULT Reply(HWND to, ULONG_PTR kind, const void* bytes, DWORD size) {
    return m_window.SendCopyData(to, kind, bytes, size);
  }
  // Returned for every command. The proxy turns it into results: RegisterClient's id becomes 5 and
  // IsSourceInUse(3) answers 5. Setting it to 0 makes the service refuse.
  LRESULT answer = 5;

 private:
  static LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context) {
    auto* self = static_cast<FakeService*>(context);
    std::lock_guard<std::mutex> lock(self->m_lock);
    const BYTE* bytes = static_cast<const BYTE*>(data->lpData);
    // A null lpData is stored as an empty payload, whatever cbData says, so a command without data
    // compares equal to an empty vector.
    self->m_commands.push_back(Command{data->dwData, std::vector<BYTE>(bytes, bytes + (bytes ? data->cbData : 0))});
    self->m_sender = sender;
    // The answer is read under the same lock that guards the recorded commands.
    return self->answer;
  }

  std::mutex m_lock;
  std::vector<Command> m_commands;
  HWND m_sender = nullptr;
  CHiddenWindow m_window;
};

using qor::test::WireInt;
using qor::test::WireText;

class WeatherServerTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    // The test's reference to the server is taken here and dropped in TearDown.
    server_ = CreateWeatherServer();
    ASSERT_NE(server_, nullptr);
    server_->AddRef();
    client_->AddRef();
  }
  void TearDown() override {
    server_->Release();
    client_->Release();
  }

  IWeatherServer* server_ = nullptr;
  // The client is built by the member initializer before SetUp runs. SetUp takes the test's
  // reference and TearDown drops it.
  CRecordingClient* client_ = new CRecordingClient();
};

TEST_F(WeatherServerTest, WithoutAServiceEveryCommandFails) {
  INT32 id = 99;
  EXPECT_EQ(server_->RegisterClient(u"Nimbra", nullptr, &id), E_FAIL);
  // A failed registration still writes 0 to the out id, overwriting the 99.
  EXPECT_EQ(id, 0);
  EXPECT_EQ(server_->Attach(client_, u"Nimbra", &id), E_FAIL);
  EXPECT_EQ(server_->AddRequest(1, u"Oslo", &id), E_FAIL);
  EXPECT_EQ(server_->UpdateAll(0), E_FAIL);
  EXPECT_EQ(server_->ShowOptions(0), E_FAIL);
  // IsSourceInUse reports 0 instead of an error code.
  EXPECT_EQ(server_->IsSourceInUse(1), 0);
}

TEST_F(WeatherServerTest, CommandsCarryTheirPayloads) {
  FakeService service;
  INT32 id = 0;
  EXPECT_EQ(server_->RegisterClient(u"Nimbra", nullptr, &id), S_OK);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(server_->AddRequest(3, u"Oslo", &id), S_OK);
  EXPECT_EQ(server_->UpdateRequest(1, 42), S_OK);
  // The first argument selects the command: 1 sends WEATHER_CMD_UPDATE_REQUEST_DUE and 0 sends
  // WEATHER_CMD_UPDATE_REQUEST, both for request 42.
  EXPECT_EQ(server_->UpdateRequest(0, 42), S_OK);
  EXPECT_EQ(server_->UpdateAll(1), S_OK);
  EXPECT_EQ(server_->IsSourceInUse(3), 5);

  // The expected registration payload is the name followed by an empty group text, which is how
  // the null group is sent.
  std::vector<BYTE> registered = WireText(u"Nimbra");
  const std::vector<BYTE> emptyGroup = WireText(u"");
  registered.insert(registered.end(), emptyGroup.begin(), emptyGroup.end());
  std::vector<BYTE> request = WireInt(3);
  const std::vector<BYTE> city = WireText(u"Oslo");
  request.insert(request.end(), city.begin(), city.end());

  const auto commands = service.Commands();
  // Six commands: register, add request, the two updates, update all, and the source check.
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_EQ(commands[0].id, WEATHER_CMD_REGISTER_CLIENT);
  EXPECT_EQ(commands[0].payload, registered) << "a null group travels as an empty string";
  EXPECT_EQ(commands[1].id, WEATHER_CMD_ADD_REQUEST);
  EXPECT_EQ(commands[1].payload, request);
  EXPECT_EQ(commands[2].id, WEATHER_CMD_UPDATE_REQUEST_DUE);
  EXPECT_EQ(commands[2].payload, WireInt(42));
  EXPECT_EQ(commands[3].id, WEATHER_CMD_UPDATE_REQUEST);
  EXPECT_EQ(commands[4].id, WEATHER_CMD_UPDATE_ALL_DUE);
  EXPECT_TRUE(commands[4].payload.empty());
  EXPECT_EQ(commands[5].id, WEATHER_CMD_IS_SOURCE_IN_USE);

  service.answer = 0;
  // The service's answer of 0 becomes E_FAIL.
  EXPECT_EQ(server_->RemoveRequest(42), E_FAIL) << "a refusal by the service is a failure";
}

TEST_F(WeatherServerTest, CallsRefusedBeforeSendingSendNothing) {
  FakeService service;
  INT32 id = 77;
  // Each call here is refused by the proxy itself. Source 0 or a null city, detaching while not
  // attached, an empty name, and a missing default source all fail without a command, and the out
  // id keeps 77.
  EXPECT_EQ(server_->AddRequest(0, u"Oslo", &id), E_FAIL);
  EXPECT_EQ(server_->AddRequest(1, nullptr, &id), E_FAIL);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(server_->IsSourceInUse(0), 0);
  EXPECT_EQ(server_->Detach(), E_FAIL);
  EXPECT_EQ(server_->RemoveAllRequests(), E_FAIL);
  EXPECT_EQ(server_->RegisterClient(u"", u"g", &id), E_FAIL);
  EXPECT_EQ(server_->AddDefaultSourceRequest(0, &id), E_FAIL);
  // The temporary device has no default source, so no request can be built from one.
  EXPECT_EQ(server_->AddDefaultSourceRequest(1234, &id), E_FAIL) << "no default source on this device";
  EXPECT_TRUE(service.Commands().empty());
}

TEST_F(WeatherServerTest, RepliesReachTheAttachedClientAndCutDataIsDropped) {
  FakeService service;
  INT32 id = 0;
  ASSERT_EQ(server_->Attach(client_, u"Nimbra", &id), S_OK);
  // The window that sent the attach is the proxy's own, and the replies are addressed to it.
  const HWND proxyWindow = service.LastSender();
  ASSERT_NE(proxyWindow, nullptr);

  IWeatherData* data = CreateWeatherData();
  data->AddRef();
  data->SetRequestId(12);
  data->SetStatus(3);
  CByteStorage saved;
  // Save gives the wire form of a data object with request 12, status 3 and no items, which
  // becomes the line "data 12 3 0".
  ASSERT_EQ(data->Save(&saved), S_OK);
  data->Release();

  const INT32 started = 0;
  const INT32 finished = 1;
  service.Reply(proxyWindow, WEATHER_REPLY_NOTICE, &started, 4);
  // One byte short: the proxy drops the cut data, and the client gets no line for it.
  service.Reply(proxyWindow, WEATHER_REPLY_DATA, saved.GetBuffer(), saved.GetSize() - 1);
  service.Reply(proxyWindow, WEATHER_REPLY_DATA, saved.GetBuffer(), saved.GetSize());
  service.Reply(proxyWindow, WEATHER_REPLY_NOTICE, &started, 2);  // too short to be a notice
  service.Reply(proxyWindow, WEATHER_REPLY_NOTICE, &finished, 4);
  // Only three lines arrive, in order. The cut data and the two-byte notice leave nothing.
  ASSERT_TRUE(client_->WaitFor("notice 1"));
  EXPECT_EQ(client_->Lines(), (std::vector<std::string>{"notice 0", "data 12 3 0", "notice 1"}));

  // Detached, the proxy hands nothing on.
  EXPECT_EQ(server_->Detach(), S_OK);
  // Detaching sends WEATHER_CMD_DETACH as the last command.
  EXPECT_EQ(service.Commands().back().id, WEATHER_CMD_DETACH);
  // The recorded lines are cleared so that any line seen from here on came after Detach.
  client_->Forget();
  service.Reply(proxyWindow, WEATHER_REPLY_NOTICE, &started, 4);
  // The notice sent after Detach adds no line, so the client receives nothing once detached.
  EXPECT_TRUE(client_->Lines().empty());
}

}  // namespace
