#include "util/Document.h"

#include "util/HotPath.h"
#include "util/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace util {

namespace {

std::string errnoText(int err) {
    return std::strerror(err);
}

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

namespace {

// Opens a regular file of at most `maxBytes` bytes for reading and gives its size; the error
// with its reason otherwise.
TESSARON_HOT std::optional<FileError> openRegular(const std::filesystem::path& path,
                                                  std::size_t maxBytes, RegularFile& file,
                                                  std::size_t& size) {
    if (auto refusal = file.open(path, maxBytes, size)) {
        return FileError{path, std::move(refusal->reason)};
    }
    return std::nullopt;
}

// Reads the opened file to its end into `out` (data(), size(), resize(n)), which holds one
// byte more than the size the file had when opened: a file that grew past the bound while
// being read is refused as well. `used` is the number of bytes read, always less than
// out.size().
template <class Buffer>
std::optional<FileError> readOpened(const std::filesystem::path& path, RegularFile& file,
                                    std::size_t maxBytes, Buffer& out, std::size_t& used) {
    used = 0;
    for (;;) {
        if (used == out.size()) {
            if (out.size() > maxBytes) {
                return FileError{path, errnoText(EFBIG)};
            }
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        Expected<std::size_t> n = file.read(out.data() + used, out.size() - used);
        if (!n) {
            return FileError{path, n.failure().reason};
        }
        if (*n == 0) {
            return std::nullopt;
        }
        used += *n;
    }
}

// A buffer from the parser's allocator, which a document takes over to parse in place. Its
// bytes are not cleared first: the file is read straight into it.
class ParserBuffer {
public:
    explicit ParserBuffer(std::size_t size) { resize(size); }
    ParserBuffer(const ParserBuffer&) = delete;
    ParserBuffer& operator=(const ParserBuffer&) = delete;
    ~ParserBuffer() {
        if (m_data != nullptr) {
            pugi::get_memory_deallocation_function()(m_data);
        }
    }
    char* data() { return m_data; }
    std::size_t size() const { return m_size; }
    void resize(std::size_t size) {
        auto* grown = static_cast<char*>(pugi::get_memory_allocation_function()(size));
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        if (m_data != nullptr) {
            std::memcpy(grown, m_data, std::min(size, m_size));
            pugi::get_memory_deallocation_function()(m_data);
        }
        m_data = grown;
        m_size = size;
    }
    char* release() { return std::exchange(m_data, nullptr); }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

// True when the parser reads these bytes as UTF-8 as they are, with the given encoding: then
// parsing them in place with a terminating zero is what parsing a copy does. Anything that
// may be UTF-16, UTF-32 or declared Latin-1 is not claimed.
TESSARON_HOT bool parsedAsUtf8(std::string_view bytes, pugi::xml_encoding encoding) {
    if (encoding == pugi::encoding_utf8) {
        return true;
    }
    if (encoding != pugi::encoding_auto) {
        return false;
    }
    const std::string_view head = bytes.substr(0, 4);
    return head.find('\0') == std::string_view::npos && !head.starts_with("\xFE\xFF") &&
           !head.starts_with("\xFF\xFE") && !head.starts_with("<?xm");
}

} // namespace

std::optional<FileError> readFile(const std::filesystem::path& path, std::string& data,
                                  std::size_t maxBytes) {
    RegularFile file;
    std::size_t size = 0;
    if (auto error = openRegular(path, maxBytes, file, size)) {
        return error;
    }
    std::string out(size + 1, '\0');
    std::size_t used = 0;
    if (auto error = readOpened(path, file, maxBytes, out, used)) {
        return error;
    }
    out.resize(used);
    data = std::move(out);
    return std::nullopt;
}

TESSARON_HOT pugi::xml_node DocumentRead::root() const {
    return xml ? xml->document_element() : pugi::xml_node();
}

namespace {

// The parser takes a sequence of elements at the top; a document has exactly one. The second,
// or none.
TESSARON_HOT pugi::xml_node secondRoot(const pugi::xml_document& xml) {
    int roots = 0;
    for (const pugi::xml_node node : xml.children()) {
        if (node.type() == pugi::node_element && ++roots == 2) {
            return node;
        }
    }
    return {};
}

// The document parsed from a copy of its text, which stays as read: where a refused document
// stopped is counted in it.
DocumentRead parseCopy(const std::filesystem::path& path, std::string_view text,
                       const DocumentOptions& options) {
    DocumentRead read;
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
    if (const pugi::xml_node second = secondRoot(*xml)) {
        // The offset is that of the element's name; the error stands at its '<'.
        const std::ptrdiff_t at = second.offset_debug();
        read.error = parseError(path, text, at > 0 ? static_cast<std::size_t>(at - 1) : 0,
                                "More than one root element");
        return read;
    }
    read.xml = std::move(xml);
    return read;
}

// The document read again as text, for a refusal counted in it.
DocumentRead readAndParseCopy(const std::filesystem::path& path, const DocumentOptions& options) {
    std::string text;
    if (auto error = readFile(path, text)) {
        DocumentRead read;
        if (!RegularFile::missing(path)) {
            read.error = std::move(error);
        }
        return read;
    }
    return parseCopy(path, text, options);
}

} // namespace

namespace {

thread_local const HeldDocuments* t_held = nullptr;

// A path as it is compared: "a/./b" and "a/b" name one file.
std::filesystem::path key(const std::filesystem::path& path) {
    return path.lexically_normal();
}

} // namespace

void HeldDocuments::hold(const std::filesystem::path& path) {
    Held held{key(path), std::string(), std::nullopt};
    if (auto error = readFile(path, *held.bytes)) {
        held.bytes.reset();
        if (!RegularFile::missing(path)) {
            held.error = std::move(error);
        }
    }
    m_held.push_back(std::move(held));
}

void HeldDocuments::hold(const std::filesystem::path& path, std::string bytes) {
    m_held.push_back(Held{key(path), std::move(bytes), std::nullopt});
}

void HeldDocuments::holdMissing(const std::filesystem::path& path) {
    m_held.push_back(Held{key(path), std::nullopt, std::nullopt});
}

const HeldDocuments::Held* HeldDocuments::find(const std::filesystem::path& path) const {
    const std::filesystem::path wanted = key(path);
    for (const Held& held : m_held) {
        if (held.path == wanted) {
            return &held;
        }
    }
    return nullptr;
}

HeldDocumentsScope::HeldDocumentsScope(const HeldDocuments& held) : m_outer(t_held) {
    t_held = &held;
}

HeldDocumentsScope::~HeldDocumentsScope() {
    t_held = m_outer;
}

TESSARON_HOT DocumentRead readDocument(const std::filesystem::path& path,
                                       const DocumentOptions& options) {
    if (t_held != nullptr) {
        if (const HeldDocuments::Held* held = t_held->find(path)) {
            DocumentRead read;
            if (held->error) {
                read.error = held->error;
                return read;
            }
            if (!held->bytes) {
                return read; // nothing was there
            }
            return parseCopy(path, *held->bytes, options);
        }
    }
    // The file is read straight into the parser's buffer and parsed there, without a copy (a
    // document that may not be UTF-8 is parsed from a copy, as the parser converts it). The
    // parser overwrites the buffer as it goes, so a document it refuses is read again and
    // parsed from a copy, to count where it stopped in the text as written.
    RegularFile file;
    std::size_t size = 0;
    if (auto error = openRegular(path, kMaxFileSize, file, size)) {
        if (RegularFile::missing(path)) {
            return DocumentRead{}; // nothing at the path
        }
        DocumentRead read;
        read.error = std::move(error);
        return read;
    }
    ParserBuffer buffer(size + 1);
    std::size_t used = 0;
    if (auto error = readOpened(path, file, kMaxFileSize, buffer, used)) {
        DocumentRead read;
        read.error = std::move(error);
        return read;
    }
    if (!parsedAsUtf8({buffer.data(), used}, options.encoding)) {
        return parseCopy(path, {buffer.data(), used}, options);
    }
    buffer.data()[used] = '\0';
    auto xml = std::make_unique<pugi::xml_document>();
    if (!xml->load_buffer_inplace_own(buffer.release(), used + 1, options.parse,
                                      options.encoding)) {
        return readAndParseCopy(path, options);
    }
    if (secondRoot(*xml)) {
        return readAndParseCopy(path, options);
    }
    DocumentRead read;
    read.xml = std::move(xml);
    return read;
}

} // namespace util
