#include "platform/OpenFiles.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace platform {

std::uint64_t raiseOpenFilesLimit(std::uint64_t wanted) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return std::numeric_limits<std::uint64_t>::max(); // not told: nothing to hold it to
    }
    const auto needed = static_cast<rlim_t>(wanted);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        // The soft limit may go up to the hard one without any privilege.
        files.rlim_cur =
            files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(files.rlim_cur);
}

} // namespace platform
