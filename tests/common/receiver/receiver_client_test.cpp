// The receiver client against a stand-in receiver window in the test process: the request
// record on the wire, replies routed to their callbacks, waits and their time-out.
#include "receiver/receiver_client.h"
#include "receiver/receiver_names.h"
#include "streams/byte_storage.h"
#include "temp_device.h"
#include "wait_until.h"
#include "wire_bytes.h"

#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using qor::test::WireInt;
using qor::test::JoinBytes;
using qor::test::WireText;

// Plays the receiver: keeps each request record, answers with the next id, and replies at once
// (before its answer, as a fast receiver could) or when the test says so.
class FakeReceiver {
 public:
  // `kReplyLater` answers each request with its id and replies only when `Reply` is called.
  // `kReplyBeforeAnswering` sends the reply from inside the handler before returning the id.
  // `kRefuse` returns 0 for every message.
  enum class Mode { kReplyLater, kReplyBeforeAnswering, kRefuse };

  // The callback is set before `Start` creates the window, so no request can arrive unhandled.
  explicit FakeReceiver(Mode mode) : mode_(mode) {
    window_.SetCopyDataCallback(&FakeReceiver::OnCopyData, this);
  }
  // The window is made under the receiver's class name, which is how the client finds it.
  bool Start() { return window_.Create(RECEIVER_WINDOW_CLASS); }

  // Returns a copy taken under the lock, since the window's callback may append while the test
  // reads.
  std::vector<std::vector<BYTE>> Records() {
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
  }
  // A reply is the id as a wire int followed by the body bytes, with the status passed to
  // `SendCopyData`. It goes to the window that sent the last request. The lock is let go before
  // sending, and `OnCopyData` calls this after releasing the same lock, which it could not take
  // twice.
  void Reply(DWORD status, DWORD id, const std::string& body) {
    std::vector<BYTE> reply = WireInt(id);
    reply.insert(reply.end(), body.begin(), body.end());
    HWND client;
    {
      std::lock_guard<std::mutex> guard(lock_);
      client = client_;
    }
    window_.SendCopyData(client, status, reply.data(), static_cast<DWORD>(reply.size()));
  }

 private:
  // Ids count up from 1 per receiver, so a test's first request gets 1 and its second gets 2. A
  // return of 0 means refused.
  static LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data, void* context) {
    auto* self = static_cast<FakeReceiver*>(context);
    if (self->mode_ == Mode::kRefuse || data->dwData != RECEIVER_MSG_REQUEST) return 0;
    const BYTE* bytes = static_cast<const BYTE*>(data->lpData);
    DWORD id;
    {
      std::lock_guard<std::mutex> guard(self->lock_);
      self->records_.emplace_back(bytes, bytes + data->cbData);
      self->client_ = sender;
      id = ++self->lastId_;
    }
    // The early reply reaches the client before this handler returns the id, so the client sees a
    // reply for an id it has not yet been given.
    if (self->mode_ == Mode::kReplyBeforeAnswering) self->Reply(0, id, "early " + std::to_string(id));
    return id;
  }

  Mode mode_;
  CHiddenWindow window_;
  std::mutex lock_;
  std::vector<std::vector<BYTE>> records_;
  HWND client_ = nullptr;
  DWORD lastId_ = 0;
};

// Records every reply it is handed, from whatever thread delivers it. A null data pointer is kept
// as an empty body.
class Replies : public IReceiverReplyCallback {
 public:
  void OnReceiverReply(DWORD status, DWORD id, const void* data, DWORD size) override {
    std::lock_guard<std::mutex> guard(lock_);
    got.push_back({status, id, data ? std::string(static_cast<const char*>(data), size) : std::string()});
  }
  struct Reply {
    DWORD status, id;
    std::string body;
  };
  std::vector<Reply> Got() {
    std::lock_guard<std::mutex> guard(lock_);
    return got;
  }

 private:
  std::mutex lock_;
  std::vector<Reply> got;
};

using qor::test::WaitUntil;

using ReceiverClientTest = qor::test::DeviceTest;

TEST_F(ReceiverClientTest, TheRequestRecordHasTheWireLayout) {
  FakeReceiver receiver(FakeReceiver::Mode::kReplyLater);
  ASSERT_TRUE(receiver.Start());
  CReceiverClient client;
  Replies replies;
  NAME_VALUE_LIST pairs;
  AddNameValuePair(&pairs, u"q", u"Oslo");
  // The id comes straight from the receiver: 1 and then 2. The request is only recorded here, and
  // no reply is expected.
  EXPECT_EQ(client.SendRequest(u"http://h/p", &pairs, u"POST", u"proxy1", nullptr, 3, &replies), 1u);
  EXPECT_EQ(client.SendRequest(u"http://h/x", nullptr, nullptr, nullptr, nullptr, 0, &replies), 2u);

  auto records = receiver.Records();
  ASSERT_EQ(records.size(), 2u);
  // Layout, as laid out here: the int 4, then the sixth argument (3 here), then method, URL, the
  // fourth text, the fifth text (null becomes empty), the pair count and each pair's name and
  // value.
  EXPECT_EQ(records[0], JoinBytes({WireInt(4), WireInt(3), WireText(u"POST"), WireText(u"http://h/p"), WireText(u"proxy1"), WireText(u""), WireInt(1),
                              WireText(u"q"), WireText(u"Oslo")}));
  // No method, texts or pairs: empty strings and a pair count of 0 at the end.
  EXPECT_EQ(records[1], JoinBytes({WireInt(4), WireInt(0), WireText(u""), WireText(u"http://h/x"), WireText(u""), WireText(u""), WireInt(0)}));
  // `kReplyLater` never replies by itself, so no callback may have run.
  EXPECT_TRUE(replies.Got().empty());
}

TEST_F(ReceiverClientTest, RepliesReachTheirCallbacksOnceAndUnknownOnesAreDropped) {
  FakeReceiver receiver(FakeReceiver::Mode::kReplyLater);
  ASSERT_TRUE(receiver.Start());
  CReceiverClient client;
  Replies first, second;
  DWORD a = client.SendRequest(u"http://h/a", nullptr, u"GET", nullptr, nullptr, 0, &first);
  DWORD b = client.SendRequest(u"http://h/b", nullptr, u"GET", nullptr, nullptr, 0, &second);
  // Replies arrive out of order: b first, then an id nobody used, then a, then a second reply to
  // a.
  receiver.Reply(8, b, "partial");
  receiver.Reply(0, 77, "nobody asked");
  receiver.Reply(0, a, "");
  receiver.Reply(0, a, "again");  // already answered: dropped
  ASSERT_TRUE(WaitUntil([&] { return first.Got().size() == 1 && second.Got().size() == 1; }));
  // Gives the dropped replies time to arrive, so that a wrong delivery would show in the counts
  // below.
  Sleep(50);
  ASSERT_EQ(first.Got().size(), 1u);
  EXPECT_EQ(first.Got()[0].status, 0u);
  EXPECT_EQ(first.Got()[0].id, a);
  EXPECT_EQ(first.Got()[0].body, "");
  EXPECT_EQ(second.Got()[0].status, 8u);
  EXPECT_EQ(second.Got()[0].body, "partial");

  // A forgotten callback's reply goes nowhere.
  DWORD c = client.SendRequest(u"http://h/c", nullptr, u"GET", nullptr, nullptr, 0, &first);
  // After this, c's reply has no callback to reach, and `first` must stay at its one reply.
  client.CancelRequests(&first);
  receiver.Reply(0, c, "late");
  Sleep(50);
  EXPECT_EQ(first.Got().size(), 1u);
}

// The client must keep a reply that arrives before it knows the request's id. The body "early 1"
// shows it matched id 1 to this request.
TEST_F(ReceiverClientTest, AReplyThatOvertakesItsOwnIdIsStillDelivered) {
  FakeReceiver receiver(FakeReceiver::Mode::kReplyBeforeAnswering);
  ASSERT_TRUE(receiver.Start());
  CReceiverClient client;
  CByteStorage answer;
  EXPECT_EQ(client.SendRequestAndWait(u"http://h/fast", nullptr, u"GET", nullptr, nullptr, 0, &answer, 5000), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.GetBuffer()), answer.GetSize()), "early 1");
}

// With no receiver window at all, the blocking call gives status 2 even with no answer storage.
// The non-blocking call returns id 0 and has already called back with status 2 and id 0 by the
// time it returns. With no callback, it just returns 0.
TEST_F(ReceiverClientTest, FailuresToSendGiveStatus2) {
  CReceiverClient client;
  Replies replies;
  CByteStorage answer;
  EXPECT_EQ(client.SendRequestAndWait(u"http://h/", nullptr, u"GET", nullptr, nullptr, 0, nullptr, 1000), 2u);
  // No receiver window and no receiver program on this device.
  EXPECT_EQ(client.SendRequest(u"http://h/", nullptr, u"GET", nullptr, nullptr, 0, &replies), 0u);
  ASSERT_EQ(replies.Got().size(), 1u);
  EXPECT_EQ(replies.Got()[0].status, 2u);
  EXPECT_EQ(replies.Got()[0].id, 0u);
  EXPECT_EQ(client.SendRequest(u"http://h/", nullptr, u"GET", nullptr, nullptr, 0, nullptr), 0u);

  // A receiver that answers every request with 0 also ends a blocking call with status 2.
  FakeReceiver refusing(FakeReceiver::Mode::kRefuse);
  ASSERT_TRUE(refusing.Start());
  EXPECT_EQ(client.SendRequestAndWait(u"http://h/", nullptr, u"GET", nullptr, nullptr, 0, &answer, 1000), 2u);
}

TEST_F(ReceiverClientTest, AWaitEndsWithStatus5AndItsLateReplyIsDropped) {
  FakeReceiver receiver(FakeReceiver::Mode::kReplyLater);
  ASSERT_TRUE(receiver.Start());
  CReceiverClient client;
  CByteStorage answer;
  DWORD start = GetTickCount();
  // A receiver that never replies ends the wait with status 5 after at least the 300 ms given.
  EXPECT_EQ(client.SendRequestAndWait(u"http://h/slow", nullptr, u"GET", nullptr, nullptr, 0, &answer, 300), 5u);
  EXPECT_GE(GetTickCount() - start, 300u);
  // The late reply carries the timed-out request's id, 1, yet `answer` stays empty.
  receiver.Reply(0, 1, "too late");
  Sleep(50);
  EXPECT_EQ(answer.GetSize(), 0u);
}

// The client sends one blocking request at a time. Whichever thread gets through first holds id 1,
// the other is sent only after reply 1 and gets id 2, and both end with status 0.
TEST_F(ReceiverClientTest, TwoBlockingCallersAreServedOneAfterTheOther) {
  FakeReceiver receiver(FakeReceiver::Mode::kReplyLater);
  ASSERT_TRUE(receiver.Start());
  CReceiverClient client;
  DWORD statuses[2] = {99, 99};
  auto call = [&](int index) {
    CByteStorage answer;
    statuses[index] = client.SendRequestAndWait(index ? u"http://h/1" : u"http://h/0", nullptr, u"GET", nullptr,
                                                nullptr, 0, &answer, 5000);
  };
  std::thread one(call, 0), two(call, 1);
  // Only one request reaches the receiver until it is answered.
  ASSERT_TRUE(WaitUntil([&] { return receiver.Records().size() == 1; }));
  // Waits a little longer to be sure the second request really is held back, not just slow.
  Sleep(100);
  EXPECT_EQ(receiver.Records().size(), 1u);
  receiver.Reply(0, 1, "one");
  ASSERT_TRUE(WaitUntil([&] { return receiver.Records().size() == 2; }));
  receiver.Reply(0, 2, "two");
  one.join();
  two.join();
  EXPECT_EQ(statuses[0], 0u);
  EXPECT_EQ(statuses[1], 0u);
}

}  // namespace
