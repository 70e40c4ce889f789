// The values that describe the list of weather sources in the registry. The list's key
// (kSourcesKey) and its mutex (kSourcesMutex) stand with the component's other names.
#pragma once

#include "servicestore/store_keys.h"

#include <win/types.h>

namespace qor::ambrel {

inline constexpr LPCWSTR kDefaultSourceIdValue = u"DefaultSourceID";
inline constexpr LPCWSTR kMaxSourceIdValue = u"MaxSourceID";
inline constexpr LPCWSTR kSourceNameValue = u"Name";
inline constexpr LPCWSTR kSourceFileValue = u"File";
inline constexpr LPCWSTR kSourceCodeTypeValue = u"CodeType";

// The default city-code type of a source whose provider accepts none.
inline constexpr INT32 kNoCodeType = 32;

}  // namespace qor::ambrel
