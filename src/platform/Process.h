#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Starts the program directly (no shell: nothing in the path or the arguments is interpreted)
// and waits for it, polling every 10 ms; stops waiting after `timeoutMs` and leaves it running.
// A program still running then is reaped when it ends, so no zombie stays behind.
// Returns false when the program could not be started.
bool startProgramAndWait(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments, int timeoutMs = 150000);

// The same, calling `whileWaiting` after every poll (a window repaints there). When the program
// cannot be started, returns false with the system's reason in `error` and does not wait.
bool startProgramAndWait(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments, int timeoutMs,
                         const std::function<void()>& whileWaiting, std::string& error);

// The same; `ended` becomes true once the program has ended, also when that is after the wait
// gave up on it (the thread that collects it then sets it). Untouched when the start fails.
bool startProgramAndWait(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments, int timeoutMs,
                         const std::function<void()>& whileWaiting, std::string& error,
                         std::shared_ptr<std::atomic<bool>> ended);

// The folder of the running program's executable (the workspace of the configurator); empty
// when the system does not tell.
std::filesystem::path executableFolder();

} // namespace platform
