#pragma once

#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>

namespace image {

// A configuration document as the image compiler reads it (util::readDocument): nothing when
// nothing is at `path`. Raises ImageFailure when what is there cannot be read, or is not
// well-formed XML.
std::unique_ptr<pugi::xml_document> loadDocument(const std::filesystem::path& path);

} // namespace image
