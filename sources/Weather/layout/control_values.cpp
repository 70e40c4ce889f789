/*
 * Keeps a dialog's control values as text under case-sensitive names. Integers go in as decimal
 * text and come out by scanning it, and ids are names made of their decimal text.
 */
#include "control_values.h"

#include <cstdio>

namespace XmlLayouts {

namespace {

std::u16string DecimalText(UINT value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", value);
  return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

// "%u": optional blanks, then digits; nothing else read.
bool ScanUnsigned(const std::u16string& text, UINT& value) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  // A leading '+' is accepted. Digits are read up to the first non-digit, so "12ab" gives 12 and "
  // 7" gives 7.
  if (at < text.size() && text[at] == u'+') ++at;
  if (at >= text.size() || text[at] < u'0' || text[at] > u'9') return false;
  UINT number = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) number = number * 10 + (text[at] - u'0');
  value = number;
  return true;
}

}  // namespace

size_t CControlValues::KeyHash::operator()(const std::u16string& key) const {
  uint32_t h = 0;
  // For "12": '1' (49) gives 49 × 37 = 1813, then 1813 × 5 + 50 × 37 = 10915.
  for (const char16_t c : key) h = h * 5 + static_cast<uint32_t>(c) * 37;
  return h;
}

HRESULT CControlValues::GetString(LPCWSTR name, BSTR* value) {
  if (!name || !value) return E_INVALIDARG;
  *value = nullptr;
  const auto found = m_values.find(name);
  if (found == m_values.end()) return E_FAIL;
  *value = SysAllocStringLen(found->second.data(), static_cast<UINT>(found->second.size()));
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT CControlValues::GetInt(LPCWSTR name, UINT* value) {
  if (!name || !value) return E_INVALIDARG;
  *value = 0;
  const auto found = m_values.find(name);
  // A missing name, or text with no leading digit, fails with the output left at 0.
  if (found == m_values.end() || !ScanUnsigned(found->second, *value)) {
    *value = 0;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CControlValues::SetString(LPCWSTR name, LPCWSTR value) {
  if (!name) return E_INVALIDARG;
  // A null value is stored as empty text.
  m_values[name] = value ? value : u"";
  return S_OK;
}

HRESULT CControlValues::SetInt(LPCWSTR name, UINT value) {
  return SetString(name, DecimalText(value).c_str());
}

// Id 7 reads and writes the value named "7".
HRESULT CControlValues::GetIntById(UINT id, UINT* value) { return GetInt(DecimalText(id).c_str(), value); }
HRESULT CControlValues::SetIntById(UINT id, UINT value) { return SetInt(DecimalText(id).c_str(), value); }

}  // namespace XmlLayouts
