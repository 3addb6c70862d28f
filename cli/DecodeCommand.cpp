/*
 * Describes a bank file in words on standard output; a file that cannot be read, or whose size
 * fits no image kind, ends with a message and status 1.
 */
#include "Commands.h"
#include "Output.h"

#include "image/ImageDecoder.h"
#include "lang/AddedTexts.h"
#include "lang/FileErrorText.h"
#include "lang/StringTable.h"
#include "util/Document.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

namespace cli {

int decodeCommand(const std::string& file) {
    lang::StringTable table;
    table.Fill_English_Table();
    std::string data;
    if (const auto error = util::readFile(util::pathFromUtf8(file), data)) {
        cli::err() << util::printableLines(lang::fileErrorText(table, *error)) << '\n';
        return 1;
    }
    // The size alone decides whether the file is taken for an image, so this must come before
    // describeImage.
    if (!image::imageKindOfSize(data.size())) {
        cli::err() << table.text(lang::added::kNotAnImage)
                   << util::printable(file, util::kPrintableOutputMax) << '\n';
        return 1;
    }
    // The decoder gets a view of the bytes in data, not a copy, so data must outlive the call.
    const std::string text =
        image::describeImage({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
    cli::out().write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0; // whether it reached standard output is checked on the way out
}

} // namespace cli
