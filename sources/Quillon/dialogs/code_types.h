// The kinds of city code a new weather source may take, and which of them a provider library
// or a template offers.
#pragma once

#include <windows.h>

#include <vector>

// The list text of a city code type, or null for a type without one (7 to 30).
LPCWSTR CodeTypeText(int type);

struct OfferedCodeTypes {
  std::vector<int> types;  // in list order
  int selected = -1;       // index in `types`: the default type when offered, else 0; -1 when empty
};

// `kind` is the source's GetCodeType (1: a template), `mask` its code-type bits: every type
// whose bit is set and that has a text, and "Custom" (32) always. A template that declares no
// bits offers every type.
OfferedCodeTypes OfferCodeTypes(INT32 kind, UINT32 mask, INT32 defaultType);
