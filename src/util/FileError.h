#pragma once

#include <filesystem>
#include <string>

namespace util {

// A file that could not be read, or a document in it that is not well-formed XML.
struct FileError {
    std::filesystem::path path;
    std::string reason; // the system's words, or the XML parser's
    int line = 0;       // where the parser stopped, from 1; 0 when the file itself failed
    int column = 0;

    bool notWellFormed() const { return line > 0; }
    friend bool operator==(const FileError&, const FileError&) = default;
};

} // namespace util
