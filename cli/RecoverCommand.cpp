/*
 * Rebuilds a configuration folder from a folder of images and returns the exit status: 0 when the
 * documents were written, 1 when the images themselves are refused, 2 when the arguments, the
 * reading or the target folder stop it. Each step runs only if the one before it succeeded, and
 * writing comes last.
 */
#include "GatewayImageCommands.h"
#include "Output.h"

#include "dali/Numbers.h"
#include "image/ImageRecovery.h"
#include "lang/StringTable.h"
#include "util/Printable.h"
#include "util/Utf8Path.h"

namespace cli {

int recoverCommand(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> folders;
    bool force = false;
    // "--force" may stand anywhere and be repeated. Any other word counts as a folder, so an
    // unknown option beside two folders makes three and ends in the usage text.
    for (const std::string& a : args) {
        if (a == "--force") {
            force = true;
        } else {
            folders.push_back(util::pathFromUtf8(a));
        }
    }
    if (folders.size() != 2) {
        cli::err() << "Usage: tessaron-cli recover BIN_DIR CONFIG_DIR [--force]\n";
        return 2;
    }
    lang::StringTable table;
    table.Fill_English_Table();
    const image::BinFolderRead read = image::readBinFolder(folders[0], table);
    if (read.unreadable) {
        cli::err() << util::printableLines(read.unreadable->reason) << '\n';
        return 2;
    }
    if (read.wrongSize) {
        cli::err() << "Refused: " << util::printableLines(read.wrongSize->reason) << '\n';
        return 1;
    }
    if (const auto refused = image::recoveryTargetRefusal(folders[1], force)) {
        cli::err() << util::printableLines(refused->reason) << '\n';
        return 2;
    }
    const image::Recovery recovery =
        image::recoverConfiguration(read.images, dali::Get_Decimal_Separator());
    if (!recovery) {
        cli::err() << "Refused: " << recovery.failure().reason << '\n';
        return 1;
    }
    // These lines do not change the exit status, and they come before the write so that they are
    // shown even when it fails.
    for (const auto* lines : {&recovery->notHeld, &recovery->otherForms}) {
        for (const std::string& line : *lines) {
            cli::err() << line << '\n';
        }
    }
    if (const auto error = image::writeRecoveredConfiguration(*recovery, folders[1])) {
        cli::err() << util::printableLines(error->reason) << '\n';
        return 2;
    }
    return 0;
}

} // namespace cli
