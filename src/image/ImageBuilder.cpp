/*
 * Compiles the documents of a configuration folder into three device images in memory and writes
 * them as one set into its bin folder. All documents are loaded into one parameter block and one
 * DaliTables before any byte is serialised, so a document that is refused stops the build early.
 * The same tables then feed the bank image and the second ESP32 image, while the parameter block
 * is written twice with different section addresses. Errors of the file layer are translated into
 * ImageError, so callers handle a single error type.
 */
#include "image/ImageBuilder.h"

#include "image/DaliTables.h"
#include "image/ImageDocuments.h"
#include "image/ParameterBlock.h"
#include "platform/FolderSet.h"
#include "util/HotPath.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <pugixml.hpp>
#include <string_view>

namespace image {

TESSARON_HOT ImageSources sourcesIn(const std::filesystem::path& projectDir) {
    // Function values take "," and "." alike (dali::Text_To_Float), so the image is the same
    // whatever the regional symbol: it is not read, which would load the locale's files.
    return ImageSources{projectDir / identity::kParGenFile, projectDir / identity::kDaliAccessFile,
                        projectDir / identity::kDali2AccessFile};
}

TESSARON_HOT std::filesystem::path binFolder(const std::filesystem::path& projectDir) {
    return projectDir / identity::kBinFolder;
}

TESSARON_HOT std::optional<ImageError> Build_Configuration_Images(const ImageSources& sources,
                                                                  ConfigurationImages& images) {
    // The order matters: the checksum is computed at each serialisation, after the section
    // addresses of the image being written are in place.
    ParameterBlock block;
    DaliTables tables;
    Init_Parameter_Block(block);
    Clear_Device_Table(tables);
    Clear_Rule_Table(tables);
    Clear_Function_Table(tables);
    if (auto error = Load_DALI_Devices(tables, sources.daliAccess)) {
        return error;
    }
    {
        // Rules and functions come from one reading of the document, so they always agree.
        std::unique_ptr<pugi::xml_document> dali2;
        if (auto error = loadDocument(sources.dali2Access, dali2)) {
            return error;
        }
        int rules = 0;
        if (auto error = Load_DALI2_Rules(tables, block, dali2.get(), sources.dali2Access, rules)) {
            return error;
        }
        // Stored even when it is 0, and only after the load succeeded, because a refused load
        // leaves a partial count in `rules`.
        block.set32(par::kEnabledRuleCount, static_cast<std::uint32_t>(rules));
        if (auto error = Load_DALI2_Functions(tables, dali2.get(), sources.dali2Access,
                                              sources.decimalSeparator)) {
            return error;
        }
    }
    // The block holds one set of addresses at a time; this one has to be in place until the bank
    // image is written.
    setSectionAddresses(block, kMainProcessorAddresses);
    if (auto error = Load_Communication_Parameters(block, sources.parGen)) {
        return error;
    }

    // Reached only once every document has loaded, so a failed build leaves the caller's images as
    // they were. The reset also gives the appending writers empty buffers to start from.
    images = ConfigurationImages{};
    images.bank.reserve(kBankSize);
    std::size_t length = 0;
    // The call order produces the section offsets of the header: 0, 5120, 8192 and 10240, with
    // 10496 bytes in the end.
    length = Write_Rule_Table(tables, images.bank, length);
    length = Write_Function_Table(tables, images.bank, length);
    length = Write_Parameter_Block(block, images.bank, length);
    Write_Device_Table(tables, images.bank, length);

    // Replaces the main processor's addresses, so it must not move above the writing of the bank
    // image.
    setSectionAddresses(block, kEsp32Addresses);
    Write_Parameter_Block(block, images.esp32First, 0);

    images.esp32Second.reserve(kEsp32SecondSize);
    // Starts again at length 0 in a new buffer. Without a parameter block the device table lands
    // at 8192 and the image ends at 8448.
    length = Write_Rule_Table(tables, images.esp32Second, 0);
    length = Write_Function_Table(tables, images.esp32Second, length);
    Write_Device_Table(tables, images.esp32Second, length);
    return std::nullopt;
}

namespace {

// The view owns nothing: the buffer has to stay alive and unchanged until the files are written.
TESSARON_HOT std::string_view bytesOf(const ImageBuffer& buffer) {
    return {reinterpret_cast<const char*>(buffer.data()), buffer.size()};
}

} // namespace

namespace {

// A kind without its own counterpart becomes NotWritten; the original error is kept in `file`, so
// its details are not lost.
ImageError imageErrorOf(const util::FileError& e) {
    using Kind = util::FileError::Kind;
    const ImageError::Kind kind = e.kind == Kind::NotAFolder      ? ImageError::Kind::BinNotAFolder
                                  : e.kind == Kind::FolderNotMade ? ImageError::Kind::BinFolder
                                  : e.kind == Kind::PartlyWritten ? ImageError::Kind::PartlyWritten
                                                                  : ImageError::Kind::NotWritten;
    ImageError error = ImageError::of(kind, e.path, e.reason);
    error.file = e;
    return error;
}

} // namespace

// Takes the folder name from binFolder, as the writer does, so both ask about the same entry.
std::optional<ImageError> binFolderRefusal(const std::filesystem::path& projectDir) {
    if (const auto e = platform::folderEntryRefusal(
            projectDir, util::utf8Of(binFolder(projectDir).filename()))) {
        return imageErrorOf(*e);
    }
    return std::nullopt;
}

TESSARON_HOT std::optional<ImageError>
Write_Configuration_Images(const ConfigurationImages& images,
                           const std::filesystem::path& projectDir) {
    // Only the bin folder is made: a configuration folder that vanished is an error.
    const platform::NamedFile files[] = {
        {kBankFile, bytesOf(images.bank)},
        {kEsp32FirstFile, bytesOf(images.esp32First)},
        {kEsp32SecondFile, bytesOf(images.esp32Second)},
    };
    const std::optional<util::FileError> e = platform::replaceFolderFiles(
        projectDir, util::utf8Of(binFolder(projectDir).filename()), files);
    if (!e) {
        return std::nullopt;
    }
    return imageErrorOf(*e);
}

TESSARON_HOT std::optional<ImageError>
buildAndWriteImages(const ImageSources& sources, const std::filesystem::path& projectDir) {
    ConfigurationImages images;
    if (auto error = Build_Configuration_Images(sources, images)) {
        return error;
    }
    return Write_Configuration_Images(images, projectDir);
}

} // namespace image
