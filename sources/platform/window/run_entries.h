// The run folder's entries as the window area uses them (see <win/run_files.h>).
#pragma once

#include <win/run_files.h>

namespace qor::window {

using qor::device::IsFixedSizeMemory;
using qor::device::OpenRunFile;
using qor::device::PrivateRunFolder;
using qor::device::ReadRunFile;
using qor::device::ReplaceRunFile;

}  // namespace qor::window
