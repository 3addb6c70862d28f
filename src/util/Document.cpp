#include "util/Document.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace util {

namespace {

std::string errnoText(int err) {
    return std::strerror(err);
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

FileError parseError(const std::filesystem::path& path, std::string_view text, std::size_t offset,
                     std::string reason) {
    FileError e{path, std::move(reason)};
    position(text, offset, e.line, e.column);
    return e;
}

} // namespace

void position(std::string_view text, std::size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

std::optional<FileError> readFile(const std::filesystem::path& path, std::string& data,
                                  std::size_t maxBytes) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) {
        const int err = errno;
        struct stat link {};
        if (err == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return FileError{path, "Symbolic link to a file that does not exist"};
        }
        return FileError{path, errnoText(err)};
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        return FileError{path, errnoText(errno)};
    }
    if (S_ISDIR(st.st_mode)) {
        return FileError{path, errnoText(EISDIR)};
    }
    if (!S_ISREG(st.st_mode)) {
        return FileError{path, "Not a regular file"};
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return FileError{path, errnoText(EFBIG)};
    }
    // Room for one byte more than the bound: a file that grew past it while being read is
    // refused as well.
    std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (out.size() > maxBytes) {
                return FileError{path, errnoText(EFBIG)};
            }
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(file.fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FileError{path, errnoText(errno)};
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    out.resize(used);
    data = std::move(out);
    return std::nullopt;
}

pugi::xml_node DocumentRead::root() const {
    return xml ? xml->document_element() : pugi::xml_node();
}

DocumentRead readDocument(const std::filesystem::path& path, const DocumentOptions& options) {
    DocumentRead read;
    std::string text;
    if (auto error = readFile(path, text)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
            return read; // nothing at the path
        }
        read.error = std::move(error);
        return read;
    }
    auto xml = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        xml->load_buffer(text.data(), text.size(), options.parse, options.encoding);
    if (!result) {
        if (result.status == pugi::status_no_document_element && options.emptyAllowed) {
            const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
            const std::size_t first = text.find_first_not_of(" \t\r\n", bom);
            if (first == std::string::npos || text[first] == '<') {
                read.xml = std::move(xml);
                return read;
            }
        }
        read.error =
            parseError(path, text, static_cast<std::size_t>(result.offset), result.description());
        return read;
    }
    // The parser takes a sequence of elements at the top; a document has exactly one.
    int roots = 0;
    for (const pugi::xml_node node : xml->children()) {
        if (node.type() == pugi::node_element && ++roots == 2) {
            // The offset is that of the element's name; the error stands at its '<'.
            const std::ptrdiff_t at = node.offset_debug();
            read.error = parseError(path, text, at > 0 ? static_cast<std::size_t>(at - 1) : 0,
                                    "More than one root element");
            return read;
        }
    }
    read.xml = std::move(xml);
    return read;
}

} // namespace util
