#pragma once

#include <cstdint>

namespace platform {

// How many files (sockets included) this process may hold open at once, after raising its own
// limit towards `wanted` as far as the system lets it: at least `wanted` when that is allowed.
// Where the system sets no such limit for a process, the largest value.
std::uint64_t raiseOpenFilesLimit(std::uint64_t wanted);

} // namespace platform
