// Reads and compiles a weather template file for one fetch. The compiled program belongs to the
// compiler and stays valid until its next compile.
#pragma once

#include <win/types.h>

#include "template/TemplateCompiler.h"

namespace qor::ambrel {

// The caption of the service's message boxes.
inline constexpr LPCWSTR kServiceCaption = u"Qor Weather Service";

// The program of the template at `path` in *root; false when the file can't be read or doesn't
// compile. Only a run a client asked for (`forced`) tells the user why.
bool LoadTemplate(LPCWSTR path, bool forced, CTemplateCompiler& compiler, CTemplateNode** root);

}  // namespace qor::ambrel
