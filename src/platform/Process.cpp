#include "platform/Process.h"
#include "util/Utf8Path.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

std::optional<util::Failure> startProgramAndWait(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments,
                                                 int timeoutMs,
                                                 const std::function<void()>& whileWaiting,
                                                 std::shared_ptr<std::atomic<bool>> ended) {
    std::vector<std::string> args;
    args.push_back(util::utf8Of(program));
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (const int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
        err != 0) {
        return util::Failure{std::strerror(err)};
    }
    if (ended == nullptr) {
        ended = std::make_shared<std::atomic<bool>>(false);
    }
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) {
            ended->store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return std::nullopt;
        }
        if (clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
            // Left running: someone still has to collect it when it ends.
            std::thread([pid, ended] {
                int st = 0;
                while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
                }
                ended->store(true);
            }).detach();
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (whileWaiting) {
            whileWaiting();
        }
    }
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace platform
