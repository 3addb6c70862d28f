/*
 * Loads one XML document for the image build; on an error `doc` keeps what it held, otherwise it
 * takes over the result, null included.
 */
#include "image/ImageDocuments.h"

#include "util/Document.h"
#include "util/HotPath.h"

namespace image {

TESSARON_HOT std::optional<ImageError> loadDocument(const std::filesystem::path& path,
                                                    std::unique_ptr<pugi::xml_document>& doc) {
    util::DocumentRead read = util::readDocument(path);
    if (read.error) {
        return ImageError::of(std::move(*read.error));
    }
    doc = std::move(read.xml);
    return std::nullopt;
}

} // namespace image
