// Further identifiers under which the built-in provider answers with its IWeatherProvider face.
#pragma once

#include <windows.h>

#include "interfaces/IWeatherProvider.h"

// {8CE9A94C-8C42-4833-BAAB-56760A1FDEA9}
inline constexpr IID IID_BuiltInProviderAlias1 = {
    0x8CE9A94C, 0x8C42, 0x4833, {0xBA, 0xAB, 0x56, 0x76, 0x0A, 0x1F, 0xDE, 0xA9}};

// {D4838584-3559-4159-BA4F-3E86816F01C3}
inline constexpr IID IID_BuiltInProviderAlias2 = {
    0xD4838584, 0x3559, 0x4159, {0xBA, 0x4F, 0x3E, 0x86, 0x81, 0x6F, 0x01, 0xC3}};

// The built-in provider's table: a plug-in's slots, then the query text joined to every
// request at slot 15, and only then the object's destructor.
struct IBuiltInWeatherProvider : public IWeatherProvider {
  // The first call sets the text, later ones add "&" + text.
  virtual HRESULT AppendQuery(LPCWSTR text) = 0;  // 15

 protected:
  ~IBuiltInWeatherProvider() = default;
};
