// What each keyword of the template language does when it runs.
#include <cstring>
#include <string>

#include "receiver/download_messages.h"
#include "template/HtmlScan.h"
#include "template/NumberScan.h"
#include "template/TemplateBuiltins.h"
#include "template/TemplateInterpreter.h"
#include "template/TemplateVocabulary.h"
#include "template/TextScan.h"

namespace {

// An offset argument counts days by its length.
int OffsetDays(const std::string& text) { return text.size() > 100000 ? 100000 : static_cast<int>(text.size()); }

// Converts through the system ANSI code page in two calls, the first to measure and the second to
// convert; empty input or a failed measurement gives empty text.
std::u16string FromAnsi(const std::string& text) {
  if (text.empty()) return std::u16string();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::u16string();
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

// `while` is handed over before its arguments are evaluated, because RunWhile must evaluate the
// condition again on each pass. Every other keyword evaluates its arguments once, in order, and a
// status they raise skips the keyword.
std::string CTemplateInterpreter::ExecuteKeyword(const CTemplateNode* node) {
  if (m_status != 0 || node == nullptr || node->Keyword() == nullptr) return std::string();
  const int index = node->Keyword()->index;
  if (index == kKeywordWhile) {
    RunWhile(node);
    return std::string();
  }
  CTemplateList arguments = EvaluateArguments(node);
  if (m_status != 0) return std::string();

  switch (index) {
    case kKeywordBeginVar:
      // `end_var` later returns the text from this mark to the cursor of that moment.
      m_mark = m_cursor;
      break;
    case kKeywordEndVar:
      return EndVar();
    case kKeywordGoStart:
      // The area grows back to the whole page.
      m_cursor = m_page.data();
      m_remaining = static_cast<int>(m_page.size());
      break;
    case kKeywordSelectArea:
      if (arguments.Pointer(0) != nullptr && arguments.Pointer(1) != nullptr) {
        SelectArea(arguments.Pointer(0), arguments.Pointer(1));
      }
      break;
    case kKeywordSkipToTextBetweenTags:
      // Answers "." when the search succeeded, otherwise empty text.
      return SkipToTextBetweenTags(&m_cursor, &m_remaining, arguments.Text(0).c_str(), arguments.Boolean(1)) ? "."
                                                                                                            : "";
    case kKeywordSkipTags:
      SkipTags(&m_cursor, &m_remaining);
      break;
    case kKeywordSkipToTags:
      SkipCharSet(&m_cursor, &m_remaining, "^<>", nullptr, 0);
      break;
    case kKeywordSkipToText:
      SkipToText(&m_cursor, &m_remaining, arguments.Text(0).c_str(), arguments.Boolean(1), 0);
      break;
    case kKeywordGetFileName:
      return TemplateGetFileName(arguments.Text(0));
    case kKeywordSkipChars:
      SkipCharSet(&m_cursor, &m_remaining, arguments.Text(0).c_str(), nullptr, 0);
      break;
    case kKeywordSkipToChars: {
      const char* set = arguments.Text(0).c_str();
      // Stops at the first character in the set, at a NUL or at the end of the area, and leaves
      // the cursor there.
      while (m_remaining > 0 && *m_cursor != '\0' && !MatchCharSet(*m_cursor, set)) {
        ++m_cursor;
        --m_remaining;
      }
      break;
    }
    case kKeywordAddDay:
    case kKeywordAddToday:
      MakeItem(node);
      break;
    case kKeywordIf:
      // Argument 0 is the condition and child 1 is the body; there is no else branch.
      if (!arguments.Text(0).empty()) ExecuteStatement(node->Child(1));
      break;
    case kKeywordOpenUrl:
      OpenUrl(arguments.Text(0), arguments.Text(1));
      // The form fields are cleared even when the request fails, so `form_param` lines apply only
      // to the next `open_url`.
      m_formParams.clear();
      break;
    case kKeywordIsToday:
      return TemplateIsToday(arguments.Text(0), m_today) ? "." : "";
    case kKeywordGetDay:
      return std::to_string(TemplateGetDay(OffsetDays(arguments.Text(0)), m_today));
    case kKeywordDebugLog:
      // Only switches tracing on; the file is created when the first trace line is written.
      m_trace = true;
      break;
    case kKeywordFormParam:
      m_formParams.push_back(TemplateFormParam{FromAnsi(arguments.Text(0)), FromAnsi(arguments.Text(1))});
      break;
    case kKeywordGetDayOfMonth:
      return std::to_string(TemplateGetDayOfMonth(OffsetDays(arguments.Text(0)), m_today));
    case kKeywordLocase:
      return TemplateLowerCase(arguments.Text(0));
    case kKeywordUpcase:
      return TemplateUpperCase(arguments.Text(0));
    default:  // main, pointer, map, key_value, string: nothing happens when they run
      break;
  }
  return std::string();
}

// ---- pages ------------------------------------------------------------------------------------

namespace {

// The run's status for a failed page request: the index of the receiver result's download
// message, and 1 (failed) where the result claims success without a page.
DWORD RequestFailureStatus(DWORD result) {
  // A zero result or one with the top bit set gives status 1; any other result is mapped to its
  // download-message index.
  if (result == 0 || result > 0x7FFFFFFFu) return 1;
  return static_cast<DWORD>(ErrorCodeToMessageIndex(static_cast<int>(result)));
}

}  // namespace

// Follows meta refreshes for up to kMaxRequestsPerUrl requests, each with the current form fields
// and the run mode as flags. A page without a refresh becomes the whole area. If the fifth page
// also refreshes, the run fails with status 1.
void CTemplateInterpreter::OpenUrl(const std::string& url, const std::string& method) {
  if (m_trace) WriteTraceLine("open_url(\"" + url + "\", \"" + method + "\")");
  std::string current = url;
  ReplacePage(std::string());
  const std::u16string wideMethod = FromAnsi(method);
  for (int requests = 1;; ++requests) {
    ReplacePage(std::string());
    // Today is read again for each request, so date keywords use the time of the last page.
    m_host->GetLocalTime(&m_today);
    std::string page;
    const DWORD result = m_host->RequestPage(FromAnsi(current), wideMethod, m_formParams, m_runMode, &page);
    if (result != 0) {
      m_status = RequestFailureStatus(result);
      return;
    }
    std::string refresh;
    if (!FindMetaRefresh(page.data(), static_cast<int>(page.size()), &refresh)) {
      ReplacePage(std::move(page));
      m_remaining = static_cast<int>(m_page.size());
      return;
    }
    if (requests >= kMaxRequestsPerUrl) {
      m_status = 1;
      return;
    }
    // The refresh target replaces the URL as found, with no further change.
    current = refresh;
  }
}

// ---- the trace --------------------------------------------------------------------------------

void CTemplateInterpreter::WriteTraceLine(const std::string& line) {
  // Once the file cannot be created, tracing stays off for the rest of the run; Run clears the
  // failure flag.
  if (!m_trace || m_traceFailed || line.empty()) return;
  if (m_traceFile == INVALID_HANDLE_VALUE) {
    // CREATE_ALWAYS empties any earlier file when the first line of a traced run is written.
    m_traceFile = CreateFileW(u"\\WeatherParser_log.txt", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (m_traceFile == INVALID_HANDLE_VALUE) {
      m_trace = false;
      m_traceFailed = true;
      return;
    }
  }
  const std::string bytes = line + "\r\n";
  DWORD written = 0;
  WriteFile(m_traceFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void CTemplateInterpreter::CloseTrace() {
  if (m_traceFile != INVALID_HANDLE_VALUE) CloseHandle(m_traceFile);
  // Resetting the handle makes the next traced run create the file again.
  m_traceFile = INVALID_HANDLE_VALUE;
}
