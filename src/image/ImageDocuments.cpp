#include "image/ImageDocuments.h"

#include "image/ImageError.h"
#include "util/Document.h"

namespace image {

std::unique_ptr<pugi::xml_document> loadDocument(const std::filesystem::path& path) {
    util::DocumentRead read = util::readDocument(path);
    if (read.error) {
        throw ImageFailure(ImageError::of(std::move(*read.error)));
    }
    return std::move(read.xml);
}

} // namespace image
