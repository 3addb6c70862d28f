#pragma once

#include "image/Bytes.h"
#include "image/ConfigurationSnapshot.h"
#include "image/ImageDecoder.h"
#include "image/ImageFields.h"
#include "util/Failure.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lang {
class StringTable;
}

// What two images hold differently, field by field in decode's words, one line per difference
// in image order: "Parameter block: IP address: 192.168.1.50 -> 192.168.1.51",
// "Rule 3: interval 1000 ms -> 2000 ms", "Device table: DALI Channel 7: enabled -> not enabled".
namespace image {

// The sections. `countA` and `countB` are the enabled rule counts of the parameter blocks
// that go with the rule tables, where known.
std::vector<std::string> diffRuleTables(ImageBytes a, ImageBytes b,
                                        std::optional<std::uint32_t> countA,
                                        std::optional<std::uint32_t> countB);
std::vector<std::string> diffFunctionTables(ImageBytes a, ImageBytes b);
std::vector<std::string> diffDeviceTables(ImageBytes a, ImageBytes b);
// `copies`: the two are the bank.bin and the ESP32 copy of one build, which differ in their
// section addresses and checksums by design; those are left out.
std::vector<std::string> diffParameterBlocks(ImageBytes a, ImageBytes b, bool copies = false);

// Two images of the same kind (both of the size of `kind`).
std::vector<std::string> diffImages(ImageKind kind, ImageBytes a, ImageBytes b);

// Any of the three images.
struct ImageSet {
    std::optional<ImageBuffer> bank;
    std::optional<ImageBuffer> esp32First;
    std::optional<ImageBuffer> esp32Second;

    const std::optional<ImageBuffer>& of(ImageKind kind) const;
    std::optional<ImageBuffer>& of(ImageKind kind);
};

// Every kind both sets hold, bank.bin first. Where bank.bin is compared, a line of an ESP32
// image that bank.bin's lines already hold is left out (the images carry the same sections),
// and the others carry the file's name. Nothing when no kind is in both (see commonKinds).
std::vector<std::string> diffImageSets(const ImageSet& a, const ImageSet& b);

// The kinds both sets hold.
std::vector<ImageKind> commonKinds(const ImageSet& a, const ImageSet& b);

inline constexpr ImageKind kImageKinds[] = {ImageKind::Bank, ImageKind::Esp32First,
                                            ImageKind::Esp32Second};

// "bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin", and their sizes.
const char* fileNameOf(ImageKind kind);
std::size_t imageSizeOf(ImageKind kind);

// What one side of a comparison names: a configuration folder (compiled in memory, nothing
// written), a bin folder (the images in it) or one image file. `error` says why it cannot be
// compared.
struct ComparableRead {
    ImageSet images;
    std::optional<util::Failure> error;
    bool binFolder = false;
    bool configuration = false;
    // A configuration: the set its images were compiled from, read once under the folder's
    // lock; whatever else the comparison reads of the folder reads it from here.
    std::shared_ptr<const ConfigurationSnapshot> snapshot;
};

// The images a bin folder lacks that the other side holds or should hold (a bin folder or a
// configuration holds all three), one line each naming the file and the side; a missing image
// is a difference.
std::vector<std::string> missingImages(const ComparableRead& a, const std::string& nameA,
                                       const ComparableRead& b, const std::string& nameB);
// A configuration folder is read as one set (readConfiguration): a folder a writer holds is
// refused, naming the writer, and what a stopped writer left is settled first.
ComparableRead readComparable(const std::filesystem::path& path, const lang::StringTable& table,
                              char separator);

} // namespace image
