// Secure requests: the server's certificate is checked against the system's CA store and the
// extra CA file that the device setting names.
#include "http/requests_queue.h"
#include "recording_callback.h"
#include "temp_device.h"
#include "test_http_server.h"

#include <win/registry.h>

#include <gtest/gtest.h>

namespace {

using qor::test::RecordingCallback;

class QueueHttpsTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    // The certificates are made under the temporary device's root, so the device paths given to
    // SetExtraCa below name these same files.
    certs_ = device_.Root() / "certs";
    ASSERT_TRUE(qor::test::MakeTestCertificates(certs_)) << "the openssl program is needed";
    server_ = std::make_unique<qor::test::TestHttpServer>((certs_ / "server.pem").string(),
                                                          (certs_ / "server.key").string());
    server_->Routes().Get("/secret", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("over tls", "text/plain");
    });
    ASSERT_TRUE(server_->Start());
  }

  // The size counts the terminating zero in 2-byte units: a path of 14 characters is stored as 30
  // bytes.
  static void SetExtraCa(const char16_t* devicePath) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\Platform", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"ExtraCACertificates", 0, REG_SZ, reinterpret_cast<const BYTE*>(devicePath),
                   static_cast<DWORD>((std::char_traits<char16_t>::length(devicePath) + 1) * 2));
    RegCloseKey(key);
  }

  // A fresh queue and callback on each call, so only the registry setting carries over between
  // fetches; returns the final status, or -1 when no finish came.
  long Fetch(std::string* body) {
    CRequestsQueue queue;
    RecordingCallback callback;
    std::u16string url = server_->WideUrl("/secret");
    DWORD id = queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback);
    EXPECT_TRUE(callback.WaitFinished());
    *body = callback.Body(id);
    return callback.Status(id);
  }

  std::filesystem::path certs_;
  std::unique_ptr<qor::test::TestHttpServer> server_;
};

TEST_F(QueueHttpsTest, ASelfSignedServerIsAcceptedOnlyWhenItsCaIsTheConfiguredExtraCa) {
  std::string body;
  EXPECT_EQ(Fetch(&body), 7) << "an unknown CA must fail the send";
  EXPECT_TRUE(body.empty());
  // The server saw no request at all, so the refusal came before any HTTP was sent.
  EXPECT_TRUE(server_->Seen().empty());

  SetExtraCa(u"\\certs\\server.key");  // not a certificate: still refused
  EXPECT_EQ(Fetch(&body), 7);

  SetExtraCa(u"\\CERTS\\ca.pem");  // device paths ignore case
  EXPECT_EQ(Fetch(&body), 0);
  EXPECT_EQ(body, "over tls");
  // Exactly one request got through, the one made after the CA file was named.
  ASSERT_EQ(server_->Seen().size(), 1u);
  // The queue speaks HTTP/1.0 over TLS as well.
  EXPECT_EQ(server_->Seen()[0].version, "HTTP/1.0");
}

}  // namespace
