#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Advisory locks between programs: one updater per device, one writer per configuration folder.
// A lock is a file in the user's lock folder, held by flock(2) on POSIX and LockFileEx on
// Windows, so the system drops it when its process ends, however it ends: a kill leaves no stale
// lock. Taking a lock never waits: a lock that is held is refused at once, naming its holder.

enum class LockMode {
    Shared,    // readers of a set; any number at once, never beside a writer
    Exclusive, // one owner
};

// The process that holds a lock, as the system tells it.
struct LockHolder {
    std::string program; // its program's name; empty when the system does not say
    long pid = 0;        // 0 when unknown
};

// Why a lock was not taken.
struct LockRefusal {
    enum class Kind {
        Held,   // another owner holds it (possibly this very process, through another lock)
        Failed, // the lock folder or file could not be made or opened
    };
    Kind kind = Kind::Held;
    std::filesystem::path lockFile;
    std::optional<LockHolder> holder; // Held: the holder, when the system tells
    std::string reason;               // Failed: the system's words
};

// A lock that is held until it is destroyed or released. Moves, never copies.
class OwnerLock {
public:
    OwnerLock() = default;
    ~OwnerLock();
    OwnerLock(OwnerLock&& other) noexcept;
    OwnerLock& operator=(OwnerLock&& other) noexcept;
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    bool held() const;
    void release();

private:
    friend struct OwnerLockAccess;
    std::intptr_t m_handle = -1; // a descriptor (POSIX) or a HANDLE (Windows); -1: none
};

// The outcome of one attempt: the lock, or why not.
struct LockAttempt {
    OwnerLock lock;
    std::optional<LockRefusal> refusal; // nothing: `lock` is held
};

// Tries once to take the lock that `lockFile` stands for; never waits. The file is made when
// missing (mode 0600) and never removed: removing it could let two owners hold two files of one
// name.
[[nodiscard]] LockAttempt tryLock(const std::filesystem::path& lockFile, LockMode mode);

// The folder of the user's locks: tessaron/ in XDG_RUNTIME_DIR when that is set, else
// tessaron-UID in the temporary folder; made when missing. It must be the user's own, a real
// folder, and writable by no one else: otherwise Failed, naming it.
[[nodiscard]] std::optional<LockRefusal> lockFolder(std::filesystem::path& folder);

// The lock of the device reached at `address`, port `port` (the boot port the updater writes
// to): one updater, fetch or fleet job per device.
[[nodiscard]] LockAttempt lockDevice(std::string_view address, int port);

// The two locks of an update job file, named after its canonical path. Every updater holds
// `Run` shared from before it reads its job until it ends; a configurator takes `Run`
// exclusively only while it writes the job, so that it never writes under a running updater.
// A configurator holds `Write` exclusively from before it writes the job until the updater it
// started has ended: no other configurator writes the job between the write and the start of
// that updater, when the updater does not hold `Run` yet.
enum class JobLock { Run, Write };
[[nodiscard]] LockAttempt lockUpdateJob(const std::filesystem::path& jobFile, JobLock which,
                                        LockMode mode);

// The lock of a configuration folder, named after its canonical path: writers of its documents
// take it exclusively, readers that need one whole set take it shared.
[[nodiscard]] LockAttempt lockConfiguration(const std::filesystem::path& folder, LockMode mode);

} // namespace platform
