// The comparison of tessaron-cli diff (and of recover's checks) on any two images of one of the
// three sizes: the first input byte picks the size, the rest fills the first image and then the
// second (zeros after the end). Two images compare as the same exactly when their bytes are.
#include "FuzzSupport.h"

#include "image/ImageBuilder.h"
#include "image/ImageDiff.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const image::ImageKind kind = image::kImageKinds[data[0] % 3];
    const std::size_t imageSize = image::imageSizeOf(kind);
    std::vector<std::uint8_t> a(imageSize, 0);
    std::vector<std::uint8_t> b(imageSize, 0);
    const std::uint8_t* end = data + size;
    const std::uint8_t* at = data + 1;
    const std::size_t firstPart =
        std::min<std::size_t>(imageSize, static_cast<std::size_t>(end - at));
    std::copy(at, at + firstPart, a.begin());
    at += firstPart;
    std::copy(at, at + std::min<std::size_t>(imageSize, static_cast<std::size_t>(end - at)),
              b.begin());
    fuzz::require(image::diffImages(kind, a, a).empty(), "an image is the same as itself");
    fuzz::require(image::diffImages(kind, a, b).empty() == (a == b),
                  "a difference is said exactly when the bytes differ");
    return 0;
}
