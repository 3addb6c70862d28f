#pragma once

#include <filesystem>

namespace lang {
class StringTable;
}

namespace cli {

// The build's part of `tessaron-cli check`: compiles the images as `build` would, writing
// nothing, so that check refuses what build refuses. The exit code of the command: 0 when the
// build would succeed, 1 when it refuses the documents (its message on standard output), 2 when
// a document cannot be read (its message on standard error).
int checkBuild(const lang::StringTable& table, const std::filesystem::path& configDir);

} // namespace cli
