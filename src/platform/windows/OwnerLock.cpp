// The Windows form of the locks of platform/OwnerLock.h: LockFileEx on the lock file's first
// byte, without waiting. Windows keeps no table of who holds a lock, so the exclusive holder
// writes its process number and program name past the locked byte, where a refused caller can
// read them; a record left by a holder that was killed names a process that is gone (or another
// program), and is not shown.
#include "platform/OwnerLock.h"

#include "platform/windows/SystemText.h"
#include "util/Utf8Path.h"

#include <cstdlib>
#include <windows.h>

namespace platform {

namespace {

constexpr DWORD kRecordOffset = 64; // the holder's record; the lock covers byte 0 only
constexpr DWORD kRecordBytes = 512;

LockRefusal failed(const std::filesystem::path& file, std::string reason) {
    LockRefusal r;
    r.kind = LockRefusal::Kind::Failed;
    r.lockFile = file;
    r.reason = std::move(reason);
    return r;
}

std::string programOf(HANDLE process) {
    wchar_t path[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (!::QueryFullProcessImageNameW(process, 0, path, &size)) {
        return {};
    }
    return util::utf8Of(std::filesystem::path(std::wstring(path, size)).stem());
}

OVERLAPPED at(DWORD offset) {
    OVERLAPPED where{};
    where.Offset = offset;
    return where;
}

void writeRecord(HANDLE file) {
    const std::string record =
        std::to_string(::GetCurrentProcessId()) + " " + programOf(::GetCurrentProcess()) + "\n";
    OVERLAPPED where = at(kRecordOffset);
    DWORD written = 0;
    ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, &where);
    ::SetFilePointer(file, static_cast<LONG>(kRecordOffset + record.size()), nullptr, FILE_BEGIN);
    ::SetEndOfFile(file);
    ::FlushFileBuffers(file);
}

// The holder the record names, when that process still runs the program it names.
std::optional<LockHolder> readRecord(HANDLE file) {
    char buffer[kRecordBytes];
    OVERLAPPED where = at(kRecordOffset);
    DWORD read = 0;
    if (!::ReadFile(file, buffer, kRecordBytes - 1, &read, &where) || read == 0) {
        return std::nullopt;
    }
    const std::string record(buffer, read);
    const std::size_t blank = record.find(' ');
    const std::size_t end = record.find('\n');
    if (blank == std::string::npos || end == std::string::npos || end < blank) {
        return std::nullopt;
    }
    LockHolder h;
    h.pid = std::strtol(record.substr(0, blank).c_str(), nullptr, 10);
    h.program = record.substr(blank + 1, end - blank - 1);
    if (h.pid <= 0) {
        return std::nullopt;
    }
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(h.pid));
    if (process == nullptr) {
        return std::nullopt;
    }
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    const std::string program = programOf(process);
    ::CloseHandle(process);
    if (!running || program != h.program) {
        return std::nullopt;
    }
    return h;
}

} // namespace

struct OwnerLockAccess {
    static OwnerLock make(HANDLE file) {
        OwnerLock lock;
        lock.m_handle = reinterpret_cast<std::intptr_t>(file);
        return lock;
    }
};

void OwnerLock::release() {
    if (m_handle != -1) {
        // Closing the handle drops the lock.
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = -1;
    }
}

LockAttempt tryLock(const std::filesystem::path& lockFile, LockMode mode) {
    LockAttempt attempt;
    const HANDLE file = ::CreateFileW(
        lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        attempt.refusal = failed(lockFile, windows::lastErrorText());
        return attempt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        ::CloseHandle(file);
        attempt.refusal = failed(lockFile, "not a regular file");
        return attempt;
    }
    OVERLAPPED first{};
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!::LockFileEx(file, flags, 0, 1, 0, &first)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            ::CloseHandle(file);
            attempt.refusal = failed(lockFile, windows::systemText(error));
            return attempt;
        }
        LockRefusal r;
        r.kind = LockRefusal::Kind::Held;
        r.lockFile = lockFile;
        r.holder = readRecord(file);
        ::CloseHandle(file);
        attempt.refusal = std::move(r);
        return attempt;
    }
    if (mode == LockMode::Exclusive) {
        writeRecord(file);
    }
    attempt.lock = OwnerLockAccess::make(file);
    return attempt;
}

std::optional<LockRefusal> lockFolder(std::filesystem::path& folder) {
    // The user's own temporary folder: under the user's profile, which only the user (and the
    // administrators) may write.
    std::error_code ec;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec) {
        return failed("tessaron-locks", ec.message());
    }
    folder = temporary / "tessaron-locks";
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return failed(folder, windows::lastErrorText());
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return failed(folder, "not a folder");
    }
    return std::nullopt;
}

} // namespace platform
