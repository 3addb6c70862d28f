#pragma once

#include "platform/OwnerLock.h"
#include "util/FileError.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lang {
class StringTable;
}

namespace image {

// Why a build or a write of the configuration images stopped.
struct ImageError {
    enum class Kind {
        Document,         // a document that cannot be read or is not well-formed; file: why
        MissingAttribute, // an enabled DALI-2 rule without `attribute`; row: its table row
        TooManyRules,     // count: enabled rules, more than the rule table holds
        TooManyFunctions, // count: functions, more than the function table holds
        BinFolder,        // the bin folder could not be made; detail: the reason
        BinNotAFolder,    // bin is a symbolic link, not a folder inside the configuration
        NotWritten,       // an image file could not be written; detail: the reason
        PartlyWritten,    // as NotWritten, after the files before it were already replaced
        InUse,            // path: the configuration folder whose lock a writer holds; lock: why
    };

    Kind kind = Kind::Document;
    std::filesystem::path path; // the document, folder or file concerned
    std::string detail;
    util::FileError file; // the file's own error: Document, and the kinds from BinFolder on
    std::string attribute;
    int row = 0;
    int count = 0;
    std::optional<platform::LockRefusal> lock; // InUse

    static ImageError of(Kind kind, std::filesystem::path path, std::string detail = {}) {
        ImageError e;
        e.kind = kind;
        e.path = std::move(path);
        e.detail = std::move(detail);
        return e;
    }

    static ImageError of(util::FileError file) {
        ImageError e;
        e.kind = Kind::Document;
        e.path = file.path;
        e.file = std::move(file);
        return e;
    }

    // The message for the user, from the string table.
    std::string message(const lang::StringTable& table) const;
};

} // namespace image
