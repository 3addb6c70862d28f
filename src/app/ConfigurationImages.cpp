#include "app/ConfigurationImages.h"

#include "dali/Numbers.h"
#include "image/ConfigurationSnapshot.h"

namespace app {

image::ImageSources sourcesOf(const AppState& state) {
    return image::ImageSources{state.File_ParGen, state.File_DALI_Access, state.File_DALI2_Access,
                               dali::Get_Decimal_Separator()};
}

std::optional<image::ImageError> makeConfigurationImages(const AppState& state) {
    // One whole set, read once under the folder's lock: a save of a dialog or a recovery in
    // another program at this moment is a refusal naming it, never half of each set.
    if (state.Project_Dir.empty()) {
        return image::buildAndWriteImages(sourcesOf(state), state.Project_Dir);
    }
    const image::SnapshotRead read = image::readConfiguration(state.Project_Dir);
    if (!read.snapshot) {
        return read.imageError();
    }
    const util::HeldDocumentsScope held(read.snapshot->documents());
    return image::buildAndWriteImages(sourcesOf(state), state.Project_Dir);
}

} // namespace app
