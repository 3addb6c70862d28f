#include "platform/FolderSet.h"

#include "platform/AtomicFile.h"
#include "platform/Temporaries.h"
#include "platform/WriteSteps.h"
#include "util/Failure.h"
#include "util/HotPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

using Files = std::span<const NamedFile>;

std::string errnoText(int err) {
    return std::strerror(err);
}

TESSARON_HOT bool isSetFile(const std::string& name, Files files) {
    return std::any_of(files.begin(), files.end(), [&](const NamedFile& f) {
        return f.name == name || isTemporaryName(name, f.name);
    });
}

// Removes `name` in the folder open as `dirFd`, a folder with everything in it; symbolic links
// are removed, never followed. `st` is its status, as fstatat gave it without following links.
TESSARON_HOT void removeTree(int dirFd, const std::string& name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(dirFd, name.c_str(), 0);
        return;
    }
    const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
        for (const std::string& entry : entryNames(sub)) {
            struct stat inner {};
            if (::fstatat(sub, entry.c_str(), &inner, AT_SYMLINK_NOFOLLOW) == 0) {
                removeTree(sub, entry, inner);
            }
        }
        ::close(sub);
    }
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
}

// Clears a temporary folder `tmpName` of `parentFd`, open (and locked) as `tmpFd`: what it holds
// besides the set's files and is missing from the folder open as `folderFd` (none: -1) goes
// there; the rest is removed, then the temporary folder itself. A folder that the real folder
// also holds is left, and the temporary with it, rather than lose what it holds.
TESSARON_HOT void settle(int parentFd, const std::string& tmpName, int tmpFd, int folderFd,
                         Files files) {
    bool emptied = true;
    for (const std::string& entry : entryNames(tmpFd)) {
        struct stat st {};
        if (::fstatat(tmpFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (folderFd >= 0 && !isSetFile(entry, files)) {
            struct stat there {};
            if (::fstatat(folderFd, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT ||
                    ::renameat(tmpFd, entry.c_str(), folderFd, entry.c_str()) != 0) {
                    emptied = false;
                }
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                emptied = false;
                continue;
            }
        }
        removeTree(tmpFd, entry, st);
    }
    if (emptied) {
        ::unlinkat(parentFd, tmpName.c_str(), AT_REMOVEDIR);
    }
}

std::optional<util::FileError> error(util::FileError::Kind kind, std::filesystem::path path,
                                     std::string reason) {
    return util::FileError::writing(kind, std::move(path), std::move(reason));
}

std::string notAFolderText(mode_t mode) {
    return S_ISLNK(mode) ? "Is a symbolic link" : errnoText(ENOTDIR);
}

// The refusal of an entry that stands where the folder belongs but is not a real folder.
std::optional<util::FileError> notAFolder(const std::filesystem::path& folder, mode_t mode) {
    return error(S_ISLNK(mode) ? util::FileError::Kind::NotAFolder
                               : util::FileError::Kind::FolderNotMade,
                 folder, notAFolderText(mode));
}

// Why a file of the set cannot be replaced, or nothing; `mode` receives the permissions it has.
TESSARON_HOT std::optional<util::Failure> refusal(int folderFd, const std::string& name,
                                                  mode_t& mode, bool& had) {
    struct stat st {};
    had = false;
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional(util::Failure{errnoText(errno)});
    }
    if (S_ISLNK(st.st_mode)) {
        return std::nullopt; // replaced, not followed
    }
    if (S_ISDIR(st.st_mode)) {
        return util::Failure{errnoText(EISDIR)};
    }
    if (!S_ISREG(st.st_mode)) {
        return util::Failure{S_ISCHR(st.st_mode)    ? "Is a character device"
                             : S_ISBLK(st.st_mode)  ? "Is a block device"
                             : S_ISFIFO(st.st_mode) ? "Is a FIFO"
                             : S_ISSOCK(st.st_mode) ? "Is a socket"
                                                    : "Is a special file"};
    }
    // A write-protected file stays protected, whoever runs the program.
    if ((st.st_mode & S_IWUSR) == 0 || ::faccessat(folderFd, name.c_str(), W_OK, 0) != 0) {
        return util::Failure{errnoText(EACCES)};
    }
    mode = st.st_mode & 07777;
    had = true;
    return std::nullopt;
}

// The files renamed into place one by one, for file systems that cannot exchange folders.
std::optional<util::FileError> replaceOneByOne(int parentFd, const std::filesystem::path& folder,
                                               const std::string& folderName, Files files) {
    if (::mkdirat(parentFd, folderName.c_str(), 0777) != 0 && errno != EEXIST) {
        return error(util::FileError::Kind::FolderNotMade, folder, errnoText(errno));
    }
    std::vector<FileToWrite> toWrite;
    for (const NamedFile& f : files) {
        toWrite.push_back({folder / f.name, f.data});
    }
    return writeFilesAtomic(toWrite);
}

bool exchangeUnsupported(int err) {
    return err == EINVAL || err == ENOSYS || err == ENOTSUP;
}

} // namespace

std::optional<util::FileError> folderEntryRefusal(const std::filesystem::path& parent,
                                                  const std::string& folderName) {
    const std::filesystem::path folder = parent / folderName;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return notAFolder(folder, st.st_mode);
}

TESSARON_HOT std::optional<util::FileError> replaceFolderFiles(const std::filesystem::path& parent,
                                                               const std::string& folderName,
                                                               Files files) {
    using Kind = util::FileError::Kind;
    const std::filesystem::path folder = parent / folderName;
    const Fd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parentFd.get() < 0) {
        return error(Kind::FolderNotMade, folder, errnoText(errno));
    }

    // The folder as it is now, held under its lock: one writer of the set at a time.
    Fd folderFd;
    struct stat folderStat {};
    bool exists = false;
    for (int attempt = 0;; ++attempt) {
        if (::fstatat(parentFd.get(), folderName.c_str(), &folderStat, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                return error(Kind::FolderNotMade, folder, errnoText(errno));
            }
            exists = false;
            break;
        }
        if (!S_ISDIR(folderStat.st_mode)) {
            return notAFolder(folder, folderStat.st_mode);
        }
        folderFd.reset(::openat(parentFd.get(), folderName.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folderFd.get() < 0) {
            return error(Kind::FolderNotMade, folder, errnoText(errno));
        }
        struct stat held {};
        if (::flock(folderFd.get(), LOCK_EX) == 0 && ::fstat(folderFd.get(), &held) == 0 &&
            ::fstatat(parentFd.get(), folderName.c_str(), &folderStat, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == folderStat.st_dev && held.st_ino == folderStat.st_ino) {
            exists = true;
            break;
        }
        if (attempt == 10) {
            return error(Kind::NotWritten, folder, errnoText(EBUSY));
        }
    }
    // A write-protected folder stays protected, like its files.
    if (exists && ((folderStat.st_mode & S_IWUSR) == 0 ||
                   ::faccessat(parentFd.get(), folderName.c_str(), W_OK, 0) != 0)) {
        return error(Kind::NotWritten, folder, errnoText(EACCES));
    }

    writeStep("folder locked");
    forEachStaleTemporary(parentFd.get(), folderName, [&](const std::string& name, int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            settle(parentFd.get(), name, fd, folderFd.get(), files);
        }
    });
    writeStep("leftovers cleared");

    std::vector<mode_t> modes(files.size(), 0);
    std::vector<bool> had(files.size(), false);
    if (exists) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            bool present = false;
            if (auto reason = refusal(folderFd.get(), files[i].name, modes[i], present)) {
                return error(Kind::NotWritten, folder / files[i].name, std::move(reason->reason));
            }
            had[i] = present;
        }
    }

    std::string tmpName;
    const Fd tmpFd(createTemporaryFolder(parentFd.get(), folderName, tmpName));
    if (tmpFd.get() < 0) {
        return error(Kind::NotWritten, folder, errnoText(errno));
    }
    auto fail = [&](Kind kind, std::filesystem::path path, int err) {
        settle(parentFd.get(), tmpName, tmpFd.get(), -1, files);
        return error(kind, std::move(path), errnoText(err));
    };
    if (exists) {
        (void)::fchmod(tmpFd.get(), folderStat.st_mode & 07777);
    }
    writeStep("temporary folder made");

    for (std::size_t i = 0; i < files.size(); ++i) {
        const Fd fd(::openat(tmpFd.get(), files[i].name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0 || (had[i] && ::fchmod(fd.get(), modes[i]) != 0) ||
            !writeAll(fd.get(), files[i].data) || ::fsync(fd.get()) != 0) {
            return fail(Kind::NotWritten, folder / files[i].name, errno);
        }
        writeStep("file written");
    }

    // Everything else the folder holds: files are linked into the new folder now, so they are
    // in both; folders and whatever cannot be linked move across once the new folder is in place.
    std::vector<std::string> later;
    if (exists) {
        for (const std::string& entry : entryNames(folderFd.get())) {
            if (isSetFile(entry, files)) {
                continue;
            }
            struct stat st {};
            if (::fstatat(folderFd.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
                ::linkat(folderFd.get(), entry.c_str(), tmpFd.get(), entry.c_str(), 0) == 0) {
                continue;
            }
            later.push_back(entry);
        }
    }
    writeStep("other files linked");
    if (::fsync(tmpFd.get()) != 0) {
        return fail(Kind::NotWritten, folder, errno);
    }
    writeStep("temporary folder flushed");

    // The one step.
    const unsigned flags = exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    int err = ENOSYS;
    if (folderExchangeAvailable()) {
        err = ::renameat2(parentFd.get(), tmpName.c_str(), parentFd.get(), folderName.c_str(),
                          flags) == 0
                  ? 0
                  : errno;
    }
    if (err != 0) {
        if (exchangeUnsupported(err)) {
            settle(parentFd.get(), tmpName, tmpFd.get(), -1, files);
            return replaceOneByOne(parentFd.get(), folder, folderName, files);
        }
        return fail(Kind::NotWritten, folder, err);
    }
    (void)::fsync(parentFd.get());
    writeStep("folders exchanged");

    if (exists) {
        // The old folder now has the temporary's name; it is still held under its lock.
        for (const std::string& entry : later) {
            (void)::renameat(folderFd.get(), entry.c_str(), tmpFd.get(), entry.c_str());
        }
        writeStep("other entries moved");
        settle(parentFd.get(), tmpName, folderFd.get(), tmpFd.get(), files);
        writeStep("old folder removed");
    }
    return std::nullopt;
}

} // namespace platform
