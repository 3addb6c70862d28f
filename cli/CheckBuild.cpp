#include "CheckBuild.h"

#include "image/ImageBuilder.h"
#include "image/ImageError.h"

namespace cli {

CheckFinding checkBuild(const lang::StringTable& table, const std::filesystem::path& configDir) {
    image::ConfigurationImages images;
    if (const auto e = image::Build_Configuration_Images(image::sourcesIn(configDir), images)) {
        return {e->kind == image::ImageError::Kind::Document ? 2 : 1, e->message(table)};
    }
    // The images could not be written into a bin that is not a real folder.
    if (const auto refused = image::binFolderRefusal(configDir)) {
        return {1, refused->message(table)};
    }
    return {};
}

} // namespace cli
