#pragma once

#include "util/Failure.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts the program directly (no shell: nothing in the path or the arguments is interpreted)
// and waits for it, polling every 10 ms and calling `whileWaiting` after every poll (a window
// repaints there); stops waiting after `timeoutMs` and leaves it running. A program still
// running then is reaped when it ends, so no zombie stays behind. `ended`, when given, becomes
// true once the program has ended, also when that is after the wait gave up on it (the thread
// that collects it then sets it).
// Returns why the program could not be started, in the system's words; then nothing is waited
// for, `whileWaiting` is not called and `ended` is untouched.
std::optional<util::Failure>
startProgramAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    int timeoutMs = 150000, const std::function<void()>& whileWaiting = {},
                    std::shared_ptr<std::atomic<bool>> ended = nullptr);

// The folder of the running program's executable (the workspace of the configurator); empty
// when the system does not tell.
std::filesystem::path executableFolder();

} // namespace platform
