#include "image/ImageDocuments.h"

#include "image/ImageError.h"
#include "platform/AtomicFile.h"

namespace image {

namespace {

// "line L, column C: description" for a parse error at byte `offset` of `text`.
std::string describeParseError(const std::string& text, const pugi::xml_parse_result& result) {
    std::size_t line = 1;
    std::size_t column = 1;
    const auto end = static_cast<std::size_t>(result.offset);
    for (std::size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
           result.description();
}

} // namespace

std::unique_ptr<pugi::xml_document> loadDocument(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return nullptr;
    }
    auto doc = std::make_unique<pugi::xml_document>();
    if (!std::filesystem::is_directory(path, ec)) {
        const pugi::xml_parse_result result = doc->load_file(path.c_str());
        if (result) {
            return doc;
        }
        // Failure is rare: read the file again for the reason or the place of the error.
        std::string text;
        std::string reason;
        if (result.status == pugi::status_file_not_found ||
            result.status == pugi::status_io_error || result.status == pugi::status_out_of_memory) {
            if (platform::readWholeFile(path, text, reason)) {
                reason = result.description();
            }
            throw ImageFailure(ImageError::of(ImageError::Kind::Unreadable, path, reason));
        }
        platform::readWholeFile(path, text, reason);
        throw ImageFailure(ImageError::of(ImageError::Kind::NotWellFormed, path,
                                          describeParseError(text, result)));
    }
    throw ImageFailure(ImageError::of(ImageError::Kind::Unreadable, path, "Is a directory"));
}

} // namespace image
