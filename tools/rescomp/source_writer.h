// Writes the compiled form of a script: a C++ source holding the resource table, the bytes
// (file contents embedded by the assembler with .incbin, so large files cost no compile time)
// and the registration that ties the table to the module it is built into.
#pragma once

#include "script_model.h"

#include <ostream>
#include <string>

namespace rescomp {

// `symbolPrefix` keeps the embedded data's symbols apart from those of other scripts.
void WriteSource(const Script& script, const std::string& symbolPrefix, const std::filesystem::path& scriptPath,
                 std::ostream& out);

}  // namespace rescomp
