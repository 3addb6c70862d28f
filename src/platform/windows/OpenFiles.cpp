// The Windows form of platform/OpenFiles.h: sockets and files are handles there, which the
// system does not count against a limit of the process the way a descriptor table is limited.
#include "platform/OpenFiles.h"

#include <limits>

namespace platform {

std::uint64_t raiseOpenFilesLimit(std::uint64_t) {
    return std::numeric_limits<std::uint64_t>::max();
}

} // namespace platform
