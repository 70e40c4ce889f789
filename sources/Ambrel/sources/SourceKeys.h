// Where the list of weather sources lives in the registry, and the mutex that every process
// takes while it rewrites or rereads it.
#pragma once

#include <win/types.h>

namespace qor::ambrel {

// Below HKEY_LOCAL_MACHINE; one subkey per source, named by its id in decimal.
inline constexpr LPCWSTR kSourcesKey = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources";
inline constexpr LPCWSTR kSourcesMutex = u"5C1A93E7-2B4D-4F60-A8C3-7D92E0B41F68Sources";

inline constexpr LPCWSTR kDefaultSourceIdValue = u"DefaultSourceID";
inline constexpr LPCWSTR kMaxSourceIdValue = u"MaxSourceID";
inline constexpr LPCWSTR kSourceNameValue = u"Name";
inline constexpr LPCWSTR kSourceFileValue = u"File";
inline constexpr LPCWSTR kSourceCodeTypeValue = u"CodeType";

// The default city-code type of a source whose provider accepts none.
inline constexpr INT32 kNoCodeType = 32;

}  // namespace qor::ambrel
