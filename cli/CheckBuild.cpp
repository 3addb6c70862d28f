#include "CheckBuild.h"

#include "app/AppState.h"
#include "image/ImageBuilder.h"

#include <iostream>

namespace cli {

int checkBuild(const app::AppState& state) {
    try {
        (void)image::Build_Configuration_Images(image::sourcesOf(state));
    } catch (const image::ImageFailure& failure) {
        const image::ImageError& e = failure.error;
        const std::string message = e.message(state.String_Table);
        if (e.kind == image::ImageError::Kind::NotWellFormed ||
            e.kind == image::ImageError::Kind::Unreadable) {
            std::cerr << message << '\n';
            return 2;
        }
        std::cout << message << '\n';
        return 1;
    }
    return -1;
}

} // namespace cli
