// recover on any three images: refused with a reason, or documents whose build gives the very
// same bytes. The input is laid over the images of an empty configuration: the first byte picks
// what is kept right (bit 0: the ESP32 images carry bank.bin's sections and parameters, bit 1:
// the checksums are correct), so that most inputs get past the first checks; the rest is added
// byte by byte to bank.bin, then to the two ESP32 images.
#include "FuzzSupport.h"

#include "image/DaliTables.h"
#include "image/ImageBuilder.h"
#include "image/ImageRecovery.h"
#include "image/ParameterBlock.h"
#include "platform/AtomicFile.h"

#include <algorithm>

namespace {

const image::ConfigurationImages& emptyConfiguration() {
    static const image::ConfigurationImages built = [] {
        const std::filesystem::path dir = fuzz::scratchFolder() / "empty";
        std::filesystem::create_directories(dir);
        image::ConfigurationImages images;
        fuzz::require(!image::Build_Configuration_Images(image::sourcesIn(dir), images),
                      "an empty configuration builds");
        return images;
    }();
    return built;
}

void setChecksum(std::span<std::uint8_t> block) {
    image::put32(block, image::par::kChecksum, image::parameterChecksum(block));
}

bool isSectionAddress(std::size_t offset) {
    using namespace image::par;
    for (std::size_t field : {kWebFilesAddress, kRuleTableAddress, kFunctionTableAddress,
                              kDeviceTableAddress, kChecksum}) {
        if (offset >= field && offset < field + 4) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    image::ImageSet images;
    images.bank = emptyConfiguration().bank;
    images.esp32First = emptyConfiguration().esp32First;
    images.esp32Second = emptyConfiguration().esp32Second;
    std::size_t at = 1;
    for (image::ImageBuffer* image : {&*images.bank, &*images.esp32First, &*images.esp32Second}) {
        for (std::size_t i = 0; i < image->size() && at < size; ++i, ++at) {
            (*image)[i] = static_cast<std::uint8_t>((*image)[i] + data[at]);
        }
    }
    image::ImageBuffer& bank = *images.bank;
    if ((mode & 1) != 0) {
        const auto copy = [&](std::size_t from, std::size_t to, std::size_t n) {
            std::copy_n(bank.begin() + static_cast<std::ptrdiff_t>(from), n,
                        images.esp32Second->begin() + static_cast<std::ptrdiff_t>(to));
        };
        copy(image::kBankRuleTable, image::kEsp32RuleTable, image::kRuleTableSize);
        copy(image::kBankFunctionTable, image::kEsp32FunctionTable, image::kFunctionTableSize);
        copy(image::kBankDeviceTable, image::kEsp32DeviceTable, image::kDeviceTableSize);
        for (std::size_t i = 0; i < image::kParameterBlockSize; ++i) {
            if (!isSectionAddress(i)) {
                (*images.esp32First)[i] = bank[image::kBankParameterBlock + i];
            }
        }
    }
    if ((mode & 2) != 0) {
        setChecksum(
            std::span(bank).subspan(image::kBankParameterBlock, image::kParameterBlockSize));
        setChecksum(std::span(*images.esp32First).subspan(0, image::kParameterBlockSize));
    }

    const image::Recovery recovery = image::recoverConfiguration(images, '.');
    if (!recovery) {
        fuzz::require(!recovery.failure().reason.empty(), "a refusal has a reason");
        return 0;
    }
    // Built again from the documents alone, independent of recover's own trial.
    const std::filesystem::path dir = fuzz::scratchFolder() / "recovered";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : image::recoveredDocuments(*recovery)) {
        fuzz::require(!platform::writeFileAtomic(dir / name, text), "a document is written");
    }
    image::ImageSources sources = image::sourcesIn(dir);
    sources.decimalSeparator = '.';
    image::ConfigurationImages rebuilt;
    fuzz::require(!image::Build_Configuration_Images(sources, rebuilt),
                  "recovered documents build");
    fuzz::require(rebuilt.bank == *images.bank && rebuilt.esp32First == *images.esp32First &&
                      rebuilt.esp32Second == *images.esp32Second,
                  "recovered documents build the same bytes");
    return 0;
}
