#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The address of the function `name` exported by the shared module `file`, loaded (once, for
// the rest of the run) when first asked for; nullptr with the reason in `error` when the module
// cannot be loaded or does not export it.
void* moduleFunction(const std::filesystem::path& file, const char* name, std::string& error);

} // namespace platform
