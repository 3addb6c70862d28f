#pragma once

#include "app/AppState.h"
#include "image/ImageBuilder.h"

#include <optional>

namespace app {

// The documents of the open configuration and the user's decimal separator.
image::ImageSources sourcesOf(const AppState& state);

// "Update Device UDP" up to the update dialog: builds the images of the open configuration and
// writes them; nothing is written when the build fails.
std::optional<image::ImageError> makeConfigurationImages(const AppState& state);

} // namespace app
