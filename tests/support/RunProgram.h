#pragma once

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_support {

// The initial values are also what runProgram() returns when the pipes or the process cannot be
// made.
struct ProgramRun {
    int status = -1; // exit status; -1 when it did not end normally
    std::string out;
    std::string err;
};

// The argument vector of `all`, ending in a null pointer; valid while `all` is.
inline std::vector<char*> argvOf(std::vector<std::string>& all) {
    std::vector<char*> argv;
    for (auto& a : all) {
        // These point into the strings themselves, so `all` must not grow or change until the
        // spawn call is done.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Starts `program` with `args` (no shell) and the environment `envp`, its standard output and
// error into the two files; the process id, -1 when it could not be started. The caller waits
// for it (waitFor).
inline pid_t spawnProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::filesystem::path& outFile,
                          const std::filesystem::path& errFile, char* const* envp = environ) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = argvOf(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The wait status of the process `pid` once it has ended.
inline int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Runs `program` with `args` (no shell) in `cwd`, collecting its standard output and error.
inline ProgramRun runProgram(const std::filesystem::path& program,
                             const std::vector<std::string>& args,
                             const std::filesystem::path& cwd = {}) {
    ProgramRun run;
    int out[2];
    int err[2];
    // O_CLOEXEC closes the child's copies of the pipe ends when the program starts; the duplicates
    // made on 1 and 2 stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        return run;
    }
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = argvOf(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child changes directory before the program is executed, so a relative `program` is
    // looked up from `cwd`.
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0) {
        // Both pipes are watched together: reading one to its end first could block for ever while
        // the child waits on the other, full one.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        int open = 2;
        while (open > 0) {
            if (::poll(fds, 2, -1) < 0) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                // A pipe whose writer has gone may report POLLHUP without POLLIN, and the read is
                // still needed to see its end.
                if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                    char buf[4096];
                    const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                    if (n <= 0) {
                        // poll skips negative descriptors, so a finished pipe no longer wakes the
                        // loop.
                        fds[i].fd = -1;
                        --open;
                    } else {
                        (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(n));
                    }
                }
            }
        }
        // Waiting comes after the reading, since a child blocked on a full pipe would never exit.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // An exit with 3 gives 3; an end by a signal gives -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(out[0]);
    ::close(err[0]);
    return run;
}

} // namespace testing_support
