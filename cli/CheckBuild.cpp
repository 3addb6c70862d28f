#include "CheckBuild.h"

#include "image/ImageBuilder.h"
#include "image/ImageError.h"

#include <iostream>

namespace cli {

int checkBuild(const lang::StringTable& table, const std::filesystem::path& configDir) {
    image::ConfigurationImages images;
    if (const auto e = image::Build_Configuration_Images(image::sourcesIn(configDir), images)) {
        const std::string message = e->message(table);
        if (e->kind == image::ImageError::Kind::Document) {
            std::cerr << message << '\n';
            return 2;
        }
        std::cout << message << '\n';
        return 1;
    }
    // The images could not be written into a bin that is not a real folder.
    if (const auto refused = image::binFolderRefusal(configDir)) {
        std::cout << refused->message(table) << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
