#pragma once

#include "image/Bytes.h"
#include "image/ImageError.h"

#include <array>
#include <filesystem>
#include <optional>

namespace image {

inline constexpr std::size_t kBankSize = 10496;
inline constexpr std::size_t kEsp32FirstSize = 2048;
inline constexpr std::size_t kEsp32SecondSize = 8448;

// Section offsets in the files.
inline constexpr std::size_t kBankRuleTable = 0;
inline constexpr std::size_t kBankFunctionTable = 5120;
inline constexpr std::size_t kBankParameterBlock = 8192;
inline constexpr std::size_t kBankDeviceTable = 10240;
inline constexpr std::size_t kEsp32RuleTable = 0;
inline constexpr std::size_t kEsp32FunctionTable = 5120;
inline constexpr std::size_t kEsp32DeviceTable = 8192;

inline constexpr const char* kBankFile = "bank.bin";
inline constexpr const char* kEsp32FirstFile = "bank_ESP32_1.bin";
inline constexpr const char* kEsp32SecondFile = "bank_ESP32_2.bin";

// What a build reads.
struct ImageSources {
    std::filesystem::path parGen;
    std::filesystem::path daliAccess;
    std::filesystem::path dali2Access;
    // The separator function values are read with; both are taken whichever it is.
    char decimalSeparator = ',';
};

// The documents of the configuration folder `projectDir`.
ImageSources sourcesIn(const std::filesystem::path& projectDir);

// The three images of one build, each exactly as long as its file.
struct ConfigurationImages {
    ImageBuffer bank;        // main processor
    ImageBuffer esp32First;  // ESP32: parameter block
    ImageBuffer esp32Second; // ESP32: DALI tables
};

// Compiles the documents into `images`. Returns the error when a document cannot be read, is
// not well-formed, or holds what the device cannot take (`images` is then incomplete).
[[nodiscard]] std::optional<ImageError> Build_Configuration_Images(const ImageSources& sources,
                                                                   ConfigurationImages& images);

// Writes the three images into the bin folder of `projectDir` (made when missing) as one set that
// changes in one step, the other files of bin kept (see platform::replaceFolderFiles). A bin
// that is a symbolic link is refused.
std::optional<ImageError> Write_Configuration_Images(const ConfigurationImages& images,
                                                     const std::filesystem::path& projectDir);

// Builds the images from `sources` and writes them into the bin folder of `projectDir`;
// nothing is written when the build fails.
std::optional<ImageError> buildAndWriteImages(const ImageSources& sources,
                                              const std::filesystem::path& projectDir);

std::filesystem::path binFolder(const std::filesystem::path& projectDir);

// What Write_Configuration_Images would refuse in place of the bin folder (a symbolic link, or
// an entry that is not a folder), found without writing anything.
std::optional<ImageError> binFolderRefusal(const std::filesystem::path& projectDir);

} // namespace image
