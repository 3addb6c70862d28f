/*
 * Refuses a path that is not an existing directory with status 1, before the image module sees it,
 * then has that module build and write the images; an error it returns is printed in English and
 * also ends with 1.
 */
#include "Commands.h"
#include "Output.h"

#include "image/ImageBuilder.h"
#include "lang/AddedTexts.h"
#include "lang/StringTable.h"
#include "util/HotPath.h"
#include "util/Printable.h"

#include <sys/stat.h>

namespace cli {

TESSARON_HOT int buildCommand(const std::string& configDir) {
    struct stat st {};
    if (::stat(configDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        cli::err() << lang::englishTable().text(lang::added::kNotAConfigurationFolder)
                   << util::printable(configDir, util::kPrintableOutputMax) << '\n';
        return 1;
    }
    if (const auto error = image::buildAndWriteImages(image::sourcesIn(configDir), configDir)) {
        cli::err() << util::printableLines(error->message(lang::englishTable())) << '\n';
        return 1;
    }
    return 0;
}

} // namespace cli
