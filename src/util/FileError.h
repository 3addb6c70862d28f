#pragma once

#include <filesystem>
#include <string>

namespace util {

// Why a file could not be read or written: the one error value of every reader and writer.
// Readers and writers return std::optional<FileError>, nothing meaning success.
struct FileError {
    enum class Kind {
        NotRead,       // the file could not be read, or (line > 0) is not well-formed XML
        NotWritten,    // the file was not written; whatever was there is unchanged
        PartlyWritten, // one file of a set failed after the files before it were replaced
        NotAFolder,    // the folder to write into is a symbolic link or not a folder
        FolderNotMade, // the folder to write into (or its parent) could not be opened or made
    };

    std::filesystem::path path;
    std::string reason; // the system's words, or the XML parser's
    int line = 0;       // where the parser stopped, from 1; 0 when the file itself failed
    int column = 0;
    Kind kind = Kind::NotRead;

    bool notWellFormed() const { return line > 0; }
    friend bool operator==(const FileError&, const FileError&) = default;

    // A write that failed: `path` names the file or folder concerned.
    static FileError writing(Kind kind, std::filesystem::path path, std::string reason) {
        FileError e;
        e.kind = kind;
        e.path = std::move(path);
        e.reason = std::move(reason);
        return e;
    }
    static FileError notWritten(std::filesystem::path path, std::string reason) {
        return writing(Kind::NotWritten, std::move(path), std::move(reason));
    }
};

} // namespace util
