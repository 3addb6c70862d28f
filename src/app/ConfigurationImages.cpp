/*
 * Hands the open configuration's document paths and decimal separator to the image builder, along
 * with Project_Dir, and returns the builder's error unchanged.
 */
#include "app/ConfigurationImages.h"

#include "dali/Numbers.h"

namespace app {

image::ImageSources sourcesOf(const AppState& state) {
    return image::ImageSources{state.File_ParGen, state.File_DALI_Access, state.File_DALI2_Access,
                               dali::Get_Decimal_Separator()};
}

std::optional<image::ImageError> makeConfigurationImages(const AppState& state) {
    return image::buildAndWriteImages(sourcesOf(state), state.Project_Dir);
}

} // namespace app
