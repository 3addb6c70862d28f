// What the locks have in common on every system: their names, and the moves of a lock held (the
// locking and releasing themselves are in OwnerLock.cpp and its Windows form).
#include "platform/OwnerLock.h"

#include "util/Sha256.h"
#include "util/Utf8Path.h"

namespace platform {

OwnerLock::~OwnerLock() {
    release();
}

OwnerLock::OwnerLock(OwnerLock&& other) noexcept : m_handle(other.m_handle) {
    other.m_handle = -1;
}

OwnerLock& OwnerLock::operator=(OwnerLock&& other) noexcept {
    if (this != &other) {
        release();
        m_handle = other.m_handle;
        other.m_handle = -1;
    }
    return *this;
}

bool OwnerLock::held() const {
    return m_handle != -1;
}

namespace {

LockAttempt lockNamed(const std::string& name, LockMode mode) {
    std::filesystem::path folder;
    if (auto refusal = lockFolder(folder)) {
        LockAttempt attempt;
        attempt.refusal = std::move(refusal);
        return attempt;
    }
    return tryLock(folder / name, mode);
}

} // namespace

LockAttempt lockDevice(std::string_view address, int port) {
    // An address is digits and dots once checked; anything else is named by its digest, so that
    // no address can make a path of its own.
    const bool plain = !address.empty() && address.size() <= 15 &&
                       address.find_first_not_of("0123456789.") == std::string_view::npos;
    const std::string key = plain ? std::string(address) : util::sha256Hex(address).substr(0, 32);
    return lockNamed("device-" + key + "-" + std::to_string(port) + ".lock", LockMode::Exclusive);
}

namespace {

// The digest that names the lock of a path: the same for every spelling of the path.
std::string pathKey(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        canonical = std::filesystem::absolute(path, ec);
    }
    canonical = canonical.lexically_normal();
    if (!canonical.has_filename()) {
        canonical = canonical.parent_path(); // "Plant1/" is the folder "Plant1"
    }
    return util::sha256Hex(util::utf8Of(canonical)).substr(0, 32);
}

} // namespace

LockAttempt lockConfiguration(const std::filesystem::path& folder, LockMode mode) {
    return lockNamed("folder-" + pathKey(folder) + ".lock", mode);
}

LockAttempt lockUpdateJob(const std::filesystem::path& jobFile, JobLock which, LockMode mode) {
    const char* prefix = which == JobLock::Run ? "job-run-" : "job-write-";
    return lockNamed(prefix + pathKey(jobFile) + ".lock", mode);
}

} // namespace platform
