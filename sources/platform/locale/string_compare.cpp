// CompareString and VarBstrCmp through ICU's collation for the locale.
#include "locale_internal.h"

#include <win/kernel.h>
#include <win/com.h>
#include <win/text.h>

#include <unicode/coll.h>

#include <memory>

namespace {

// -1: the locale or arguments are bad; otherwise CSTR_*.
int Collate(LCID lcid, DWORD flags, const char16_t* first, int32_t firstCount, const char16_t* second,
            int32_t secondCount) {
  // A locale that cannot be resolved to an ICU one gives -1, which CompareStringW turns into
  // ERROR_INVALID_PARAMETER and VarBstrCmp into E_INVALIDARG.
  icu::Locale locale;
  if (!qor::locale::IcuLocaleFor(qor::locale::Resolve(lcid), &locale)) return -1;
  UErrorCode status = U_ZERO_ERROR;
  // A new collator is made on every comparison; nothing here is cached.
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status)) return -1;
  // Ignoring accents compares base letters only; ignoring case keeps accents apart.
  if (flags & NORM_IGNORENONSPACE) {
    collator->setStrength(icu::Collator::PRIMARY);
    // Case level on top of primary strength keeps "a" and "A" apart while "a" and "á" stay equal.
    if (!(flags & NORM_IGNORECASE)) collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
  } else if (flags & NORM_IGNORECASE) {
    // At secondary strength "a" equals "A", but "a" and "á" still differ.
    collator->setStrength(icu::Collator::SECONDARY);
  } else {
    collator->setStrength(icu::Collator::TERTIARY);
  }
  // Shifted handling lets spaces and punctuation be ignored, so "co-op" and "coop" can compare
  // equal.
  if (flags & NORM_IGNORESYMBOLS) collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
  // One check covers both setAttribute calls, because status keeps the first failure.
  if (U_FAILURE(status)) return -1;
  UCollationResult result = collator->compare(first, firstCount, second, secondCount, status);
  if (U_FAILURE(status)) return -1;
  return result == UCOL_LESS ? CSTR_LESS_THAN : result == UCOL_EQUAL ? CSTR_EQUAL : CSTR_GREATER_THAN;
}

}  // namespace

int CompareStringW(LCID locale, DWORD flags, LPCWSTR first, int firstCount, LPCWSTR second, int secondCount) {
  // A count of -1 means the string ends at its terminator; anything below -1 is rejected.
  if (!first || !second || firstCount < -1 || secondCount < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int32_t n1 = firstCount < 0 ? static_cast<int32_t>(wcslen(first)) : firstCount;
  int32_t n2 = secondCount < 0 ? static_cast<int32_t>(wcslen(second)) : secondCount;
  int result = Collate(locale, flags, first, n1, second, n2);
  if (result < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return result;
}

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID locale, ULONG flags) {
  // A null BSTR is compared as an empty string; the lengths come from SysStringLen.
  static const char16_t kEmpty[] = u"";
  int result = Collate(locale, flags, left ? left : kEmpty, static_cast<int32_t>(SysStringLen(left)),
                       right ? right : kEmpty, static_cast<int32_t>(SysStringLen(right)));
  if (result < 0) return E_INVALIDARG;
  // Maps CSTR_* to VARCMP_*.
  return result == CSTR_LESS_THAN ? VARCMP_LT : result == CSTR_EQUAL ? VARCMP_EQ : VARCMP_GT;
}
