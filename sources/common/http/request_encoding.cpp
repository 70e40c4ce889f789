/*
 * Writes a request's header pairs as one CR LF-joined block that always ends with the form content
 * type, and its form fields as an ampersand-joined, percent-encoded body.
 */
#include "http/request_encoding.h"

namespace {

void EncodeText(const CString& text, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < text.GetLength(); ++i) {
    WCHAR unit = text[i];
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
        unit == u'-' || unit == u'_') {
      out += static_cast<char>(unit);
    } else if (unit == u' ') {
      out += '+';
    } else {
      // Only the low byte travels: that is the form encoding the servers of this suite expect.
      BYTE low = static_cast<BYTE>(unit & 0xFF);
      out += '%';
      out += kHex[low >> 4];
      out += kHex[low & 0xF];
    }
  }
}

}  // namespace

CString BuildHeaderBlock(const NAME_VALUE_LIST* headers) {
  NAME_VALUE_LIST all;
  // The caller's list is copied, so appending the content type never alters it.
  if (headers) all = *headers;
  all.push_back(NAME_VALUE_PAIR{CString(u"Content-Type"), CString(u"application/x-www-form-urlencoded")});
  CString block;
  for (size_t i = 0; i < all.size(); ++i) {
    // Separators go only between lines, so the block has no trailing CR LF.
    if (i) block += u"\r\n";
    block += all[i].name;
    block += u": ";
    block += all[i].value;
  }
  return block;
}

std::string EncodeFormFields(const NAME_VALUE_LIST* fields) {
  std::string body;
  if (!fields) return body;
  for (const NAME_VALUE_PAIR& field : *fields) {
    if (!body.empty()) body += '&';
    EncodeText(field.name, body);
    body += '=';
    EncodeText(field.value, body);
  }
  return body;
}
