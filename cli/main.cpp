// tessaron-cli: the configurator's headless commands.
#include "CheckCommand.h"
#include "Commands.h"
#include "GatewayImageCommands.h"
#include "Output.h"
#include "ReportCommand.h"
#include "lang/StringTable.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Returns 2, so that callers can return its result directly as the exit status.
int usage() {
    std::cerr << "Usage: tessaron-cli COMMAND [ARGUMENTS]\n"
                 "Commands:\n"
                 "  lang-template        print the built-in English table as a language file\n"
                 "  lang-check FILE      print the table a language file gives and what to fix "
                 "in it\n"
                 "  check CONFIG_DIR     check a configuration's documents as the dialogs do on "
                 "OK\n"
                 "  build CONFIG_DIR     build the configuration images into CONFIG_DIR/bin\n"
                 "  decode FILE          show what a bank file holds\n"
                 "  fetch ADDRESS BIN_DIR [--port N]\n"
                 "                       read the configuration images back from a gateway\n"
                 "  diff A B             compare what two configurations, bin folders or bank "
                 "files hold\n"
                 "  recover BIN_DIR CONFIG_DIR [--force]\n"
                 "                       write the documents that build the images in BIN_DIR\n"
                 "  report [--language NAME] CONFIG_DIR OUT.html|OUT.pdf\n"
                 "                       the as-built report of a configuration\n"
                 "  update CONFIG_DIR [ADDRESS]  write a configuration into its gateway\n"
                 "  fleet FLEET.csv      update the gateways a fleet file lists\n";
    return 2;
}

int langTemplate() {
    const std::string out = lang::englishTemplate();
    // Goes through std::cout instead of cli::out(). By default std::cout is synchronised with C's
    // stdout, which finishOutput flushes and checks; turning that synchronisation off would leave
    // this text outside its check.
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    return 0;
}

// Picks the command by name and returns its exit status. Commands with a fixed form also test
// argc, so `check` without a folder falls through to the usage text; the others receive their
// arguments and judge them themselves.
int run(int argc, char* argv[]) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "lang-template" && argc == 2) {
        return langTemplate();
    }
    if (command == "lang-check" && argc == 3) {
        return cli::langCheckCommand(argv[2]);
    }
    if (command == "check" && argc == 3) {
        return cli::checkCommand(argv[2]);
    }
    if (command == "build" && argc == 3) {
        return cli::buildCommand(argv[2]);
    }
    if (command == "report") {
        return cli::reportCommand(argc - 2, argv + 2);
    }
    if (command == "decode" && argc == 3) {
        return cli::decodeCommand(argv[2]);
    }
    // argc is at least 2 here, so the range is valid; with the command alone it is empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "fetch") {
        return cli::fetchCommand(args);
    }
    if (command == "diff") {
        return cli::diffCommand(args);
    }
    if (command == "recover") {
        return cli::recoverCommand(args);
    }
    if (command == "update" || command == "fleet") {
        return command == "update" ? cli::updateCommand(args) : cli::fleetCommand(args);
    }
    return usage();
}

} // namespace

int main(int argc, char* argv[]) {
    // Must precede anything that opens a file, or that file could take the number of a closed
    // standard stream and receive its output.
    cli::prepareStandardStreams();
    const int result = run(argc, argv);
    // Standard output is closed by this call, so nothing may be written to it afterwards.
    if (!cli::finishOutput()) {
        // check and diff: 2, as for a document they cannot read (their 1 is an answer); the
        // others' error status is 1
        const std::string command = argc > 1 ? argv[1] : "";
        // std::max lifts a success to 1 but keeps a stronger failure: an update that returned 0
        // ends with 1, one that returned 2 stays at 2.
        return command == "check" || command == "diff" ? 2 : std::max(result, 1);
    }
    return result;
}
