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
    std::string text;
    std::string reason;
    if (!platform::readWholeFile(path, text, reason)) {
        throw ImageFailure(ImageError::of(ImageError::Kind::Unreadable, path, reason));
    }
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_buffer(text.data(), text.size());
    if (!result) {
        throw ImageFailure(ImageError::of(ImageError::Kind::NotWellFormed, path,
                                          util::describeParseError(text, result)));
    }
    return doc;
}

} // namespace image
