#pragma once

#include "util/Failure.h"

#include <filesystem>

namespace platform {

// The address of the function `name` exported by the shared module `file`, loaded (once, for
// the rest of the run) when first asked for; why not when the module cannot be loaded or does
// not export it.
util::Expected<void*> moduleFunction(const std::filesystem::path& file, const char* name);

} // namespace platform
