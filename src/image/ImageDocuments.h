#pragma once

#include "image/ImageError.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>

namespace image {

// A configuration document as the image compiler reads it (util::readDocument): `doc` stays
// null when nothing is at `path`. Returns the error when what is there cannot be read, or is
// not well-formed XML.
[[nodiscard]] std::optional<ImageError> loadDocument(const std::filesystem::path& path,
                                                     std::unique_ptr<pugi::xml_document>& doc);

} // namespace image
