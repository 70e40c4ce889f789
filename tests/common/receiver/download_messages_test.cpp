// The table from receiver and fetch result codes to the messages shown to the user.
#include "receiver/download_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row goes code to index and then index to text, and codes can share an index: 7 and -1 both
// give index 1, "Error downloading data from site".
TEST(DownloadMessages, ResultCodesToMessages) {
  const struct {
    int code, index;
    const char16_t* text;
  } table[] = {
      {0, 3, u"No data to show. Probably wrong date"}, {1, 10, u"User cancel"},
      {2, 11, u"Internal error"},                      {3, 12, u"No password entered"},
      {4, 13, u"Invalid password entered"},            {5, 7, u"No Internet connection"},
      {6, 8, u"No response from server"},              {9, 14, u"Invalid URL format"},
      {7, 1, u"Error downloading data from site"},     {-1, 1, u"Error downloading data from site"},
  };
  for (const auto& r : table) {
    EXPECT_EQ(ErrorCodeToMessageIndex(r.code), r.index) << r.code;
    EXPECT_EQ(std::u16string(DownloadMessageText(r.index)), r.text);
  }
  // No code in the table maps to index 0, yet it has a text. Index 15 is past the last one and
  // gives null.
  EXPECT_EQ(std::u16string(DownloadMessageText(0)), u"Weather data is not ready");
  EXPECT_EQ(DownloadMessageText(15), nullptr);
}

}  // namespace
