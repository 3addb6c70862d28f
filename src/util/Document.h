#pragma once

#include "util/FileError.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace util {

// The largest file any reader takes: far above any real document, language file or image
// (they are kilobytes), low enough that a hostile file cannot exhaust memory.
inline constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

// Line and column, from 1, of byte `offset` of `text`.
void position(std::string_view text, std::size_t offset, int& line, int& column);

// Reads a whole regular file of at most `maxBytes` bytes. It is opened without blocking, so
// a FIFO or a device never stalls the program: anything that is not a regular file (a
// directory, a FIFO, a link to a device) is an error with its reason, as is a symbolic link
// to nothing. A missing file is an error too; readDocument tells the two apart.
std::optional<FileError> readFile(const std::filesystem::path& path, std::string& data,
                                  std::size_t maxBytes = kMaxFileSize);

struct DocumentOptions {
    unsigned parse = pugi::parse_default;
    pugi::xml_encoding encoding = pugi::encoding_auto;
    // A document without any element (empty, or only comments) reads as a document with no
    // root instead of failing; stray text is still not well-formed.
    bool emptyAllowed = false;
};

// One configuration document as every reader takes it: nothing at the path (`xml` null and no
// error), the parsed document, or the file error. A document with more than one root element
// is not well-formed.
struct DocumentRead {
    std::unique_ptr<pugi::xml_document> xml;
    std::optional<FileError> error;

    bool missing() const { return !xml && !error; }
    // The root element; a null node when the document is missing, failed or empty.
    pugi::xml_node root() const;
};

DocumentRead readDocument(const std::filesystem::path& path, const DocumentOptions& options = {});

// Documents read once, as bytes, so that everything that works from one set of them (the checks,
// the build, the address) sees the same set, whatever happens to the files meanwhile. A path is
// held as its bytes, as nothing (no file there) or as the error reading it gave.
class HeldDocuments {
public:
    struct Held {
        std::filesystem::path path;
        std::optional<std::string> bytes; // nothing: no file at the path, or `error`
        std::optional<FileError> error;
    };

    // Reads the file at `path` now (readFile; nothing there is held as nothing).
    void hold(const std::filesystem::path& path);
    // Holds `bytes` as the file at `path`.
    void hold(const std::filesystem::path& path, std::string bytes);
    // Holds nothing at `path`: it reads as a missing file, whatever is there.
    void holdMissing(const std::filesystem::path& path);

    const Held* find(const std::filesystem::path& path) const;
    const std::vector<Held>& all() const { return m_held; }
    // Hands over everything held, bytes and all, and holds nothing any more.
    std::vector<Held> release() { return std::move(m_held); }

private:
    std::vector<Held> m_held;
};

// While one lives, readDocument on this thread takes the paths that `held` holds from it instead
// of reading them again; every other path is read from the file system. Scopes nest (the inner
// one counts). `held` must outlive the scope.
class HeldDocumentsScope {
public:
    explicit HeldDocumentsScope(const HeldDocuments& held);
    ~HeldDocumentsScope();
    HeldDocumentsScope(const HeldDocumentsScope&) = delete;
    HeldDocumentsScope& operator=(const HeldDocumentsScope&) = delete;

private:
    const HeldDocuments* m_outer;
};

} // namespace util
