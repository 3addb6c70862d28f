#include "GatewayImageCommands.h"

#include "dali/Numbers.h"
#include "image/ImageRecovery.h"
#include "lang/StringTable.h"
#include "util/Printable.h"

#include <iostream>

namespace cli {

int recoverCommand(const std::vector<std::string>& args) {
    std::vector<std::string> folders;
    bool force = false;
    for (const std::string& a : args) {
        if (a == "--force") {
            force = true;
        } else {
            folders.push_back(a);
        }
    }
    if (folders.size() != 2) {
        std::cerr << "Usage: tessaron-cli recover BIN_DIR CONFIG_DIR [--force]\n";
        return 2;
    }
    lang::StringTable table;
    table.Fill_English_Table();
    const image::BinFolderRead read = image::readBinFolder(folders[0], table);
    if (read.unreadable) {
        std::cerr << util::printableLines(*read.unreadable) << '\n';
        return 2;
    }
    if (read.wrongSize) {
        std::cerr << "Refused: " << util::printableLines(*read.wrongSize) << '\n';
        return 1;
    }
    if (const auto refused = image::recoveryTargetRefusal(folders[1], force)) {
        std::cerr << util::printableLines(*refused) << '\n';
        return 2;
    }
    const image::Recovery recovery =
        image::recoverConfiguration(read.images, dali::Get_Decimal_Separator());
    if (!recovery.configuration) {
        std::cerr << "Refused: " << recovery.refusal << '\n';
        return 1;
    }
    for (const std::string& line : recovery.configuration->notHeld) {
        std::cerr << line << '\n';
    }
    if (const auto error =
            image::writeRecoveredConfiguration(*recovery.configuration, folders[1])) {
        std::cerr << util::printableLines(*error) << '\n';
        return 2;
    }
    return 0;
}

} // namespace cli
