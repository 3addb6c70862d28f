#include "image/ImageDocuments.h"

#include "image/ImageError.h"
#include "platform/AtomicFile.h"
#include "util/XmlError.h"

namespace image {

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
                                          util::describeParseError(text, result)));
    }
    throw ImageFailure(ImageError::of(ImageError::Kind::Unreadable, path, "Is a directory"));
}

} // namespace image
