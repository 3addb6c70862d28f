#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

// Temporaries of a target NAME are named ".NAME.tmp" followed by digits, and live beside it.
// While its writer runs, a temporary is held under an exclusive flock(2); the lock goes with the
// writer's process, so a temporary nobody holds is a leftover of a writer that was killed.

// The names in the folder open as `dirFd`, without "." and ".."; none when it cannot be read.
std::vector<std::string> entryNames(int dirFd);

// True when `entry` is the name of a temporary of `target` (both plain names, no folder).
bool isTemporaryName(const std::string& entry, const std::string& target);

// Creates and locks a fresh temporary file of `target` in the folder open as `dirFd`. Returns
// its descriptor (write-only, locked until closed) and its name in `name`; -1 with errno set on
// failure.
int createTemporaryFile(int dirFd, const std::string& target, std::string& name);

// Creates and locks a fresh temporary folder of `target` in the folder open as `dirFd`.
// Returns its descriptor (locked until closed) and its name in `name`; -1 with errno set.
int createTemporaryFolder(int dirFd, const std::string& target, std::string& name);

// Calls `visit` for every temporary of `target` in the folder open as `dirFd` that no running
// writer holds, with its name and a descriptor of it that holds its lock during the call.
// Symbolic links are never followed.
// `visit` is called as visit(context, name, fd); the template below takes any callable.
using StaleTemporaryVisit = void (*)(void* context, const std::string& name, int fd);
void forEachStaleTemporary(int dirFd, const std::string& target, StaleTemporaryVisit visit,
                           void* context);

template <class Visit>
void forEachStaleTemporary(int dirFd, const std::string& target, Visit&& visit) {
    // A plain function and a pointer: a std::function made and destroyed for each call would
    // run code of its own even when there is nothing to visit.
    using Callable = std::remove_reference_t<Visit>;
    forEachStaleTemporary(
        dirFd, target,
        [](void* context, const std::string& name, int fd) {
            (*static_cast<Callable*>(context))(name, fd);
        },
        const_cast<void*>(static_cast<const void*>(&visit)));
}

// Removes the stale temporary files of `target` in the folder open as `dirFd`.
void removeStaleTemporaryFiles(int dirFd, const std::string& target);

} // namespace platform
