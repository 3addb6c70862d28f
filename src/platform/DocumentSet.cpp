#include "platform/DocumentSet.h"

#include "platform/AtomicFile.h"
#include "platform/SetSteps.h"
#include "platform/WriteSteps.h"
#include "util/Document.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIntentHeader = "document set 1";
constexpr std::size_t kIntentMaxBytes = 64 * 1024;

struct Intended {
    std::string name;
    bool put = true; // false: removed from the set
};

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// A name the set may hold: a plain file name of the folder, none of the writer's own.
bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && !name.starts_with(".documents.");
}

util::FileError failure(util::FileError::Kind kind, const fs::path& path,
                        const std::error_code& ec) {
    return util::FileError::writing(kind, path, ec.message());
}

std::optional<util::FileError> move(const fs::path& from, const fs::path& to, const char* step) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        return failure(util::FileError::Kind::PartlyWritten, to, ec);
    }
    writeStep(step);
    return std::nullopt;
}

// Every document of the record moved to where the new set has it; what is done already is
// left. Run by the writer itself and, after a stop, by the settling.
std::optional<util::FileError> applyIntent(const fs::path& folder,
                                           const std::vector<Intended>& intent) {
    const fs::path staged = folder / kSetNewFolder;
    const fs::path aside = folder / kSetOldFolder;
    std::error_code ec;
    fs::create_directory(aside, ec);
    if (ec) {
        return failure(util::FileError::Kind::PartlyWritten, aside, ec);
    }
    for (const Intended& entry : intent) {
        const fs::path target = folder / entry.name;
        const fs::path next = staged / entry.name;
        const fs::path old = aside / entry.name;
        const bool waiting = entry.put && present(next);
        if (!waiting && entry.put) {
            continue; // in its place already
        }
        if (present(target)) {
            if (fs::symlink_status(target, ec).type() == fs::file_type::directory) {
                // Never moved aside and removed with the writer's folders: it is someone's.
                return util::FileError::writing(util::FileError::Kind::PartlyWritten, target,
                                                std::strerror(EISDIR));
            }
            if (present(old)) {
                // The protocol never has both: something else changed the folder meanwhile.
                return util::FileError::writing(util::FileError::Kind::PartlyWritten, target,
                                                "A document and the one it replaced are both "
                                                "there: the folder was changed meanwhile");
            }
            if (auto error = move(target, old, "old document moved aside")) {
                return error;
            }
        }
        if (waiting) {
            if (auto error = move(next, target, "new document moved into place")) {
                return error;
            }
        }
    }
    syncFolder(folder);
    return std::nullopt;
}

// The record removed, then the writer's folders: the set stands as it is.
std::optional<util::FileError> finish(const fs::path& folder) {
    std::error_code ec;
    fs::remove(folder / kSetIntentFile, ec);
    if (ec) {
        return failure(util::FileError::Kind::PartlyWritten, folder / kSetIntentFile, ec);
    }
    syncFolder(folder);
    writeStep("intent removed");
    for (const char* name : {kSetOldFolder, kSetNewFolder}) {
        fs::remove_all(folder / name, ec);
        if (ec) {
            return failure(util::FileError::Kind::PartlyWritten, folder / name, ec);
        }
    }
    // A record's own temporary, of a writer stopped while it wrote the record.
    removeStaleTemporariesOf(folder, kSetIntentFile);
    writeStep("staging cleared");
    return std::nullopt;
}

std::string intentText(std::span<const SetDocument> documents) {
    std::string text(kIntentHeader);
    text += '\n';
    for (const SetDocument& d : documents) {
        text += (d.data ? "put " : "remove ") + d.name + '\n';
    }
    return text;
}

// The record a writer left; nothing when it is not one this program writes.
std::optional<std::vector<Intended>> parseIntent(std::string_view text) {
    std::vector<Intended> out;
    bool header = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt; // every line ends: a record is written whole
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (header) {
            if (line != kIntentHeader) {
                return std::nullopt;
            }
            header = false;
            continue;
        }
        Intended entry;
        std::string_view name;
        if (line.starts_with("put ")) {
            name = line.substr(4);
        } else if (line.starts_with("remove ")) {
            entry.put = false;
            name = line.substr(7);
        } else {
            return std::nullopt;
        }
        if (!plainName(name)) {
            return std::nullopt;
        }
        entry.name = std::string(name);
        out.push_back(std::move(entry));
    }
    if (header) {
        return std::nullopt;
    }
    return out;
}

} // namespace

bool documentSetLeftover(const fs::path& folder) {
    return present(folder / kSetIntentFile) || present(folder / kSetNewFolder) ||
           present(folder / kSetOldFolder);
}

std::optional<util::FileError> settleDocumentSet(const fs::path& folder) {
    const fs::path intentFile = folder / kSetIntentFile;
    if (present(intentFile)) {
        std::string text;
        if (auto error = util::readFile(intentFile, text, kIntentMaxBytes)) {
            error->kind = util::FileError::Kind::PartlyWritten;
            return error;
        }
        const auto intent = parseIntent(text);
        if (!intent) {
            // Never moves documents on a guess.
            return util::FileError::writing(util::FileError::Kind::PartlyWritten, intentFile,
                                            "Not a record of an unfinished save");
        }
        if (auto error = applyIntent(folder, *intent)) {
            return error;
        }
    }
    // With no record (or its moves done), the staging folders are the writer's leftovers.
    return finish(folder);
}

std::optional<util::FileError> writeDocumentSet(const fs::path& folder,
                                                std::span<const SetDocument> documents) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // As a single file's write: the first document is named.
        return util::FileError::notWritten(
            documents.empty() ? folder : folder / documents.front().name, std::strerror(ENOENT));
    }
    if (documentSetLeftover(folder)) {
        if (auto error = settleDocumentSet(folder)) {
            return error;
        }
    }
    for (const SetDocument& d : documents) {
        if (!plainName(d.name)) {
            return util::FileError::notWritten(folder / d.name, std::strerror(EINVAL));
        }
        if (auto error = setDocumentRefusal(folder / d.name, !d.data)) {
            return error;
        }
    }

    // The new set beside the old one; a failure here leaves the old set untouched.
    const fs::path staged = folder / kSetNewFolder;
    fs::create_directory(staged, ec);
    if (ec) {
        return failure(util::FileError::Kind::NotWritten, staged, ec);
    }
    const auto abandon = [&](util::FileError error) {
        fs::remove_all(staged, ec);
        error.path = folder / error.path.filename();
        return error;
    };
    for (const SetDocument& d : documents) {
        if (!d.data) {
            continue;
        }
        const fs::path file = staged / d.name;
        if (auto error = writeFileAtomic(file, *d.data)) {
            return abandon(*error);
        }
        copyPermissions(folder / d.name, file);
        writeStep("document staged");
    }
    syncFolder(staged);
    if (auto error = writeFileAtomic(folder / kSetIntentFile, intentText(documents))) {
        return abandon(*error);
    }
    syncFolder(folder);
    writeStep("intent recorded");

    // From here the set is the new one: what a stop cuts short, the next settling completes.
    std::vector<Intended> intent;
    for (const SetDocument& d : documents) {
        intent.push_back({d.name, d.data.has_value()});
    }
    if (auto error = applyIntent(folder, intent)) {
        return error;
    }
    return finish(folder);
}

ConfigurationWrite lockConfigurationForWriting(const fs::path& folder) {
    ConfigurationWrite out;
    LockAttempt attempt = lockConfiguration(folder, LockMode::Exclusive);
    if (attempt.refusal) {
        out.refusal = std::move(attempt.refusal);
        return out;
    }
    out.lock = std::move(attempt.lock);
    if (documentSetLeftover(folder)) {
        out.error = settleDocumentSet(folder);
        if (out.error) {
            out.lock.release();
        }
    }
    return out;
}

void settleLeftoverWhenFree(const fs::path& folder) {
    if (!folder.empty() && documentSetLeftover(folder)) {
        (void)lockConfigurationForWriting(folder);
    }
}

} // namespace platform
