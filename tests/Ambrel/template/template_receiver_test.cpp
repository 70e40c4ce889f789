// Templates fetching their pages as the service does: through the receiver program against a
// local HTTP server.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <win/kernel.h>
#include <win/window.h>

#include "fake_weather.h"
#include "receiver_device.h"
#include "template/TemplateCompiler.h"
#include "template/TemplateInterpreter.h"
#include "template/TemplateServiceHost.h"
#include "test_http_server.h"
#include "test_paths.h"

namespace {

// Reads a fixture from the source tree as raw bytes, for use as page or template text.
std::string Fixture(const char* name) {
  std::ifstream in(qor::test::SourceRoot() / "tests/fixtures/template" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture's rows are days of one month; the page the server gives starts today instead, so
// that no row lies in the past whatever day the test runs.
std::string PageStartingToday(std::string page) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME day{};
  SystemTimeToFileTime(&now, &day);
  const std::string row = "<tr class=\"day\">";
  // The first cell of each day row gets today's day of month, then that of each following day, in
  // page order.
  for (size_t at = page.find(row); at != std::string::npos; at = page.find(row, at + 1)) {
    // Adding 4 steps over "<td>", so the replacement covers only the cell's text.
    const size_t open = page.find("<td>", at) + 4;
    const size_t close = page.find("</td>", open);
    SYSTEMTIME date{};
    FileTimeToSystemTime(&day, &date);
    page.replace(open, close - open, std::to_string(date.wDay));
    ULARGE_INTEGER next{{day.dwLowDateTime, day.dwHighDateTime}};
    // FILETIME counts 100-nanosecond units, so 24*60*60*10^7 = 864000000000 is one day;
    // ULARGE_INTEGER carries the sum across both 32-bit halves.
    next.QuadPart += 24ull * 60 * 60 * 10000000;
    day = FILETIME{next.LowPart, next.HighPart};
  }
  return page;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  // The zeroed port asks the system for a free port; getsockname reads back which one, and closing
  // the socket leaves nothing listening there.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// Keeps the service's own items as they are added.
class ItemList : public FakeWeatherData {
 public:
  ~ItemList() {
    for (IWeatherInfo* item : real) item->Release();
  }
  // Keeps a reference to each item so it outlives the interpreter; the destructor releases them
  // all.
  HRESULT AddItem(IWeatherInfo* info) override {
    info->AddRef();
    real.push_back(info);
    return S_OK;
  }
  std::vector<IWeatherInfo*> real;
};

class TemplateReceiverTest : public qor::test::ReceiverDeviceTest {
 protected:
  // /forecast serves the fixture with its dates moved to start today, /moved refreshes to it by
  // absolute URL, /self refreshes to itself, and /missing answers 404 with a body. CityCode is
  // declared in the global scope before any template is compiled.
  void SetUp() override {
    ReceiverDeviceTest::SetUp();
    auto& routes = server_.Routes();
    const std::string page = PageStartingToday(Fixture("forecast.html"));
    routes.Get("/forecast", [page](const httplib::Request&, httplib::Response& res) {
      res.set_content(page, "text/html");
    });
    routes.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><head><META HTTP-EQUIV=\"Refresh\" CONTENT=\"0; URL=" + server_.Url("/forecast") +
                          "\"></head><body>moved</body></html>",
                      "text/html");
    });
    routes.Get("/self", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("<meta http-equiv=\"refresh\" content=\"1;url=" + server_.Url("/self") + "\">", "text/html");
    });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html><body><td>Not found</td><td>404</td></body></html>", "text/html");
    });
    ASSERT_TRUE(server_.Start());
    vocabulary_.Build();
    TemplateGlobalScope().ClearScope();
    TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  }

  // Compiles the text, runs it with the real service host against data_ under the city code TST,
  // and returns the interpreter's status.
  DWORD Run(const std::string& text) {
    CTemplateNode* root = nullptr;
    EXPECT_EQ(compiler_.Compile(text.data(), static_cast<int>(text.size()), &root, nullptr), 0) << text;
    CTemplateServiceHost host;
    CTemplateInterpreter interpreter(0, &host);
    interpreter.Run(root, "TST", &data_);
    return interpreter.GetStatus();
  }

  CTemplateVocabulary vocabulary_;
  CTemplateCompiler compiler_{&vocabulary_};
  ItemList data_;
};

TEST_F(TemplateReceiverTest, FollowsAnAbsoluteRefreshAndScrapesTheForecast) {
  std::string text = Fixture("forecast.tpl");
  const std::string fixed = "http://127.0.0.1/forecast?city=\" + CityCode";
  // Replaces the fixed URL and its city code with the /moved URL and closes the string literal
  // there, so the refresh leads to /forecast.
  text.replace(text.find(fixed), fixed.size(), server_.Url("/moved") + "\"");
  EXPECT_EQ(Run(text), 3u);
  EXPECT_EQ(data_.real.size(), 5u);
  const auto seen = server_.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/moved");
  EXPECT_EQ(seen[1].path, "/forecast");
}

TEST_F(TemplateReceiverTest, ASelfRefreshStopsAfterFiveRequests) {
  // The same limit as with the scripted host: five requests, then status 1 and no item.
  EXPECT_EQ(Run("main { open_url(\"" + server_.Url("/self") + "\", \"GET\"); add_day }"), 1u);
  EXPECT_EQ(server_.Seen().size(), 5u);
  EXPECT_TRUE(data_.real.empty());
}

TEST_F(TemplateReceiverTest, AnErrorPageIsStillScraped) {
  // The 404 body still reaches the template, and the "404" captured into tmprHi comes back as the
  // high value.
  EXPECT_EQ(Run("main { string tmprHi; open_url(\"" + server_.Url("/missing") +
                "\", \"GET\"); if (skip_to_text_between_tags(\"Not found\", false)) { skip_tags; begin_var;"
                " skip_to_tags; tmprHi = end_var; add_day } }"),
            3u);
  ASSERT_EQ(data_.real.size(), 1u);
  INT32 high = 0;
  ASSERT_TRUE(data_.real[0]->GetHighValue(2, data_.real[0]->GetUnits(), &high));
  EXPECT_EQ(high, 404);
}

TEST_F(TemplateReceiverTest, ARefusedConnectionEndsTheRunWithAFailure) {
  // The exact failure status is not checked, only that it differs from 0, 2 and 3.
  const DWORD status =
      Run("main { add_day; open_url(\"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/\", \"GET\"); add_day }");
  EXPECT_NE(status, 0u);
  EXPECT_NE(status, 2u);
  EXPECT_NE(status, 3u);
  EXPECT_EQ(data_.real.size(), 1u);  // the item made before the request stays
}

}  // namespace
