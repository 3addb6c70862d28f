/*
 * Gives image tests a temporary configuration folder, helpers that write its documents, and the
 * buffers of the latest build. A test writes documents first and then calls build(), which fills
 * the shared images member that the par and bankBytes helpers read. Nothing is written to a bin
 * folder here.
 */
#pragma once

#include "image/Bytes.h"
#include "image/ImageBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// A configuration folder in a temporary folder, its documents written by the test, and the
// images of one build.
class ImageFixture : public ::testing::Test {
protected:
    std::filesystem::path fixture(const std::string& name) const {
        return std::filesystem::path(TESSARON_FIXTURES_DIR) / "image" / name;
    }
    void useFixture(const std::string& fixtureName, const std::string& document) {
        writeFile(dir / document, readFile(fixture(fixtureName)));
    }
    // Takes the inner elements alone, since the root element is added here, and replaces the whole
    // document.
    void writeParGen(const std::string& entries) {
        writeFile(dir / "ParGen.xml", "<Par_Gen>" + entries + "</Par_Gen>");
    }
    void writeDali2(const std::string& functions, const std::string& rules) {
        writeFile(dir / "DALI2_Access.xml", "<DALI2_Access><DALI2_Functions_Rules>" + functions +
                                                "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>" +
                                                rules + "</DALI2_SetAccess_Rules></DALI2_Access>");
    }

    // The paths are given whether or not the files exist, so a test can leave a document out to
    // see how the build treats that.
    image::ImageSources sources(char separator = ',') const {
        return {dir / "ParGen.xml", dir / "DALI_Access.xml", dir / "DALI2_Access.xml", separator};
    }
    const image::ConfigurationImages& build(char separator = ',') {
        const auto error = image::Build_Configuration_Images(sources(separator), images);
        // The message after << is evaluated just when the check fails, which is when error holds a
        // value to read.
        EXPECT_FALSE(error) << "the build failed: " << error->path << ": " << error->detail;
        return images;
    }
    // The error of a build that must fail.
    image::ImageError buildError() {
        // A separate buffer keeps the images of an earlier build() untouched by the failing one.
        image::ConfigurationImages ignored;
        if (auto error = image::Build_Configuration_Images(sources(), ignored)) {
            return *error;
        }
        // A fatal assertion would need a void function, so the failure is recorded and an empty
        // error is returned.
        ADD_FAILURE() << "the build did not fail";
        return {};
    }

    // Fields of the bank.bin copy of the parameter block, by block offset.
    std::uint32_t par32(std::size_t offset) const {
        return image::get32(images.bank, image::kBankParameterBlock + offset);
    }
    std::uint8_t par8(std::size_t offset) const {
        return images.bank[image::kBankParameterBlock + offset];
    }
    // A view into images.bank and not a copy, so it must not be kept across another build().
    // Offset and count have to lie inside the bank.
    std::span<const std::uint8_t> bankBytes(std::size_t offset, std::size_t count) const {
        return std::span<const std::uint8_t>(images.bank).subspan(offset, count);
    }

    TempDir dir;
    image::ConfigurationImages images;
};

// Makes a vector of its own from a view, for use with container matchers such as Each.
inline std::vector<std::uint8_t> bytes(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}

} // namespace testing_support
