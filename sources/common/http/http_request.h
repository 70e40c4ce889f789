// One queued HTTP request, the requester's callback, and the event and status codes they share.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <memory>
#include <string>

// Request flags.
#define HTTP_REQUEST_INTERACTIVE 0x1u        // a user waits for it
#define HTTP_REQUEST_FREE_CONNECTION 0x2u    // only a free connection may carry it

// Request states.
#define HTTP_REQUEST_PENDING 0u
#define HTTP_REQUEST_CANCELLED 1u
// Its final event is being delivered: a new request for the same URL is a new request.
#define HTTP_REQUEST_FINISHED 2u

// Events passed to IHttpClientCallback::OnHttpEvent.
#define HTTP_EVENT_START 0u
#define HTTP_EVENT_CONTENT_TYPE 1u
#define HTTP_EVENT_CHUNK 2u
#define HTTP_EVENT_FINISHED 3u

// Status of a request (the result of HTTP_EVENT_FINISHED).
#define HTTP_STATUS_DONE 0u
#define HTTP_STATUS_CANCELLED 1u
#define HTTP_STATUS_REFUSED 2u
#define HTTP_STATUS_NO_CONNECTION 5u
#define HTTP_STATUS_EMPTY_ANSWER 6u
#define HTTP_STATUS_SEND_FAILED 7u
#define HTTP_STATUS_READ_FAILED 8u
#define HTTP_STATUS_BAD_URL 9u

class IHttpClientCallback {
 public:
  // Nonzero to go on, 0 to refuse (which ends the transfer with status 2; the answer to the
  // finished event is ignored).
  virtual BOOL OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD value2, const void* data,
                           DWORD size) = 0;

 protected:
  ~IHttpClientCallback() = default;
};

struct HTTP_REQUEST {
  DWORD state = HTTP_REQUEST_PENDING;
  DWORD id = 0;
  CString url;
  CString headers;    // header lines separated by CR LF
  std::string body;   // the encoded form fields
  CString method;
  DWORD flags = 0;
  IHttpClientCallback* callback = nullptr;  // not owned; null once cancelled
  std::unique_ptr<HTTP_REQUEST> next;
};
