// The image decoder (tessaron-cli decode) on any bytes of one of the three image sizes: the
// first input byte picks the size, the rest fills the image (zeros after the end).
#include "FuzzSupport.h"

#include "image/ImageBuilder.h"
#include "image/ImageDecoder.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr std::size_t kSizes[] = {image::kBankSize, image::kEsp32FirstSize,
                                      image::kEsp32SecondSize};
    const std::size_t imageSize = kSizes[data[0] % 3];
    std::vector<std::uint8_t> bytes(imageSize, 0);
    std::copy(data + 1, data + std::min(size, imageSize + 1), bytes.begin());
    fuzz::require(image::imageKindOfSize(imageSize).has_value(), "an image size");
    const std::string text = image::describeImage(bytes);
    fuzz::require(!text.empty(), "something is said of every image");
    return 0;
}
