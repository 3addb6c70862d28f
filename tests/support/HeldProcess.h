#pragma once

#include "platform/DocumentSet.h"
#include "platform/OwnerLock.h"
#include "platform/WriteSteps.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// A second process that runs `work` and stops at its `step`th write step (platform/
// WriteSteps.h, from 1) until it is let go or killed: a writer caught between two renames,
// whatever the timing. With `step` 0 it holds once `work` has returned true (a lock it took
// stays taken); where `work` fails it ends and is not held. Its exit status is 0 when `work`
// returned true.
class HeldProcess {
public:
    HeldProcess(int step, const std::function<bool()>& work) {
        int ready[2];
        int hold[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(hold), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            s_ready = ready[1];
            s_hold = hold[0];
            s_stopAt = step;
            s_passed = 0;
            platform::setWriteStepHook(&atStep);
            const bool done = work();
            if (step == 0 && done) {
                holdHere();
            }
            ::_exit(done ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char c = 0;
        m_held = ::read(ready[0], &c, 1) == 1; // nothing: it ended without reaching the step
        ::close(ready[0]);
    }
    ~HeldProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    bool held() const { return m_held; }
    pid_t pid() const { return m_pid; }

    // Lets it go on to its end; its wait status.
    int letGo() {
        ::close(m_hold);
        m_hold = -1;
        return wait();
    }
    // Kills it where it stands, as a power cut would; its wait status.
    int kill() {
        ::kill(m_pid, SIGKILL);
        return wait();
    }

private:
    int wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        if (m_hold >= 0) {
            ::close(m_hold);
            m_hold = -1;
        }
        return status;
    }
    static void holdHere() {
        const char c = 'h';
        (void)!::write(s_ready, &c, 1);
        char back;
        (void)!::read(s_hold, &back, 1); // until the parent closes its end
    }
    static void atStep(const char*) {
        if (++s_passed == s_stopAt) {
            holdHere();
        }
    }

    static inline int s_ready = -1;
    static inline int s_hold = -1;
    static inline int s_stopAt = 0;
    static inline int s_passed = 0;
    pid_t m_pid = -1;
    int m_hold = -1;
    bool m_held = false;
};

// Another process holding the lock file `file` in `mode`; not held where it could not take it.
inline std::unique_ptr<HeldProcess> holdLock(const std::filesystem::path& file,
                                             platform::LockMode mode) {
    return std::make_unique<HeldProcess>(0, [file, mode] {
        static platform::LockAttempt attempt;
        attempt = platform::tryLock(file, mode);
        return !attempt.refusal;
    });
}

// Another process holding the configuration folder's lock exclusively, as a writer at work.
inline std::unique_ptr<HeldProcess> holdConfiguration(const std::filesystem::path& folder) {
    return std::make_unique<HeldProcess>(0, [folder] {
        static platform::LockAttempt attempt;
        attempt = platform::lockConfiguration(folder, platform::LockMode::Exclusive);
        return !attempt.refusal;
    });
}

// Runs `work` in a second process under the configuration folder's lock, taken exclusively as
// every writer of the folder takes it, and waits for it to end: another program that saves the
// folder's documents. True when it took the lock and `work` returned true.
inline bool writeInAnotherProcess(const std::filesystem::path& folder,
                                  const std::function<bool()>& work) {
    HeldProcess other(0, [&folder, &work] {
        const platform::ConfigurationWrite writing = platform::lockConfigurationForWriting(folder);
        return writing.ready() && work();
    });
    const int status = other.letGo();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testing_support
