/*
 * Holds the table of headless commands and what is derived from it: the usage texts, the parsing
 * of a command line and the run itself. runCommandLine hands the words to parseCommandLine, which
 * finds the row by its name and returns an Invocation. The kind in it decides between printing a
 * text, reporting a mistake with exit status 2 and calling the row's function. Rows without
 * ownArguments have their argument count checked here, so their functions can index the arguments
 * directly; the others get the words and check them themselves.
 */
#include "CommandTable.h"

#include "CheckCommand.h"
#include "Commands.h"
#include "GatewayImageCommands.h"
#include "Output.h"
#include "ReportCommand.h"
#include "lang/StringTable.h"
#include "util/Convert.h"
#include "util/HotPath.h"
#include "util/Identity.h"
#include "util/Utf8Path.h"

#include <array>

namespace cli {

namespace {

int langTemplate(const std::vector<std::string>&) {
    const std::string out = lang::englishTemplate();
    // Written by length, so the bytes go out as they are, whatever they contain.
    cli::out().write(out.data(), static_cast<std::streamsize>(out.size()));
    return 0;
}

// a[0] exists here and in check, build and decode: their rows name one argument and leave
// ownArguments false, so the parser runs them with exactly one.
int langCheck(const std::vector<std::string>& a) {
    return langCheckCommand(a[0]);
}

int check(const std::vector<std::string>& a) {
    return checkCommand(util::pathFromUtf8(a[0]));
}

TESSARON_HOT int build(const std::vector<std::string>& a) {
    return buildCommand(a[0]);
}

int decode(const std::vector<std::string>& a) {
    return decodeCommand(a[0]);
}

// reportCommand takes a C style argument array, so the words are copied into strings it may write
// to. The pointers lead into those copies, which must neither grow nor go away before the call
// returns.
int report(const std::vector<std::string>& a) {
    std::vector<std::string> copies = a;
    std::vector<char*> argv;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    // The closing null pointer ends the array as in main's argv; the count passed below leaves it
    // out.
    argv.push_back(nullptr);
    return reportCommand(static_cast<int>(a.size()), argv.data());
}

constexpr std::string_view kProgram = "tessaron-cli";

// The column where the summaries begin.
constexpr std::size_t kSummaryColumn = 23;

} // namespace

TESSARON_HOT std::span<const Command> commandTable() {
    // Built once and kept until the program ends, because Invocation::command points at a row
    // after parsing is over. A row that stops before its last fields gets their defaults:
    // outputFailure 1 and ownArguments false.
    static const std::array<Command, 13> table = {{
        {"lang-template",
         {},
         "print the built-in English table as a language file",
         "exit 0; 1 when the output cannot be written",
         langTemplate},
        {"lang-check",
         {"FILE"},
         "print the table a language file gives and what to fix in it",
         "exit 0 nothing to fix, 1 something to fix, 2 the file cannot be read",
         langCheck},
        {"check",
         {"CONFIG_DIR"},
         "check a configuration's documents as the dialogs do on OK",
         "exit 0 all pass, 1 a check fails, 2 a document or the folder cannot be read",
         check,
         2},
        {"build",
         {"CONFIG_DIR"},
         "build the configuration images into CONFIG_DIR/bin",
         "exit 0 written, 1 refused or not written",
         build},
        {"decode",
         {"FILE"},
         "show what a bank file holds",
         "exit 0 shown, 1 not read or not a bank file",
         decode},
        {"fetch",
         {"ADDRESS", "BIN_DIR", "[--port N]"},
         "read the configuration images back from a gateway",
         "exit 0 written, 1 the device failed or did not answer, 2 usage or BIN_DIR unusable",
         fetchCommand,
         1,
         true},
        {"diff",
         {"A", "B"},
         "compare what two configurations, bin folders or bank files hold",
         "exit 0 the same, 1 different, 2 unreadable or not comparable",
         diffCommand,
         2},
        {"recover",
         {"BIN_DIR", "CONFIG_DIR", "[--force]"},
         "write the documents that build the images in BIN_DIR",
         "exit 0 recovered, 1 refused, 2 unreadable input or unusable CONFIG_DIR",
         recoverCommand,
         1,
         true},
        {"report",
         {"[--language NAME]", "CONFIG_DIR", "OUT.html|OUT.pdf"},
         "the as-built report of a configuration",
         "exit 0 written and it passes, 1 written and it does not pass, 2 nothing written",
         report,
         1,
         true},
        {"export",
         {"[--language NAME]", "[--separator ;|,]", "CONFIG_DIR", "OUT_DIR"},
         "the DALI tables as devices.csv, rules.csv and functions.csv in OUT_DIR",
         "exit 0 written, 1 the configuration is in use, 2 nothing written",
         exportCommand,
         1,
         true},
        {"import",
         {"CONFIG_DIR", "FILE.csv..."},
         "read DALI tables from spreadsheet files into the configuration's documents",
         "exit 0 written, 1 a value refused or the configuration in use (nothing written), 2 a "
         "file unreadable or nothing written",
         importCommand,
         1,
         true},
        {"update",
         {"CONFIG_DIR", "[ADDRESS]", "[--option ...]", "[--no-read-back]"},
         "write a configuration into its gateway",
         "exit 0 done, 1 the device refused, failed or did not answer, 2 nothing sent",
         updateCommand,
         1,
         true},
        {"fleet",
         {"FLEET.csv", "[--parallel N]", "[--report FILE.csv]"},
         "update the gateways a fleet file lists",
         "exit 0 all updated, 1 not all updated, 2 nothing sent",
         fleetCommand,
         1,
         true},
    }};
    return table;
}

namespace {

// "  check CONFIG_DIR": the command and its arguments as the usage shows them.
std::string commandForm(const Command& c) {
    std::string form = "  " + std::string(c.name);
    for (const auto arg : c.arguments) {
        form += ' ';
        form += arg;
    }
    return form;
}

} // namespace

std::string usageText() {
    std::string out = "Usage: " + std::string(kProgram) + " COMMAND [ARGUMENTS]\n";
    out += "       " + std::string(kProgram) + " --help | -h | help   this text (exit 0)\n";
    out += "       " + std::string(kProgram) + " --version            name and version (exit 0)\n";
    out += "A mistake on the command line exits 2.\n";
    out += "Commands:\n";
    // Brings the exit statuses, and the summary after a long form, to the same column as the other
    // summaries.
    const std::string indent(kSummaryColumn, ' ');
    for (const Command& c : commandTable()) {
        const std::string form = commandForm(c);
        // At least one space must stay between form and summary. "  check CONFIG_DIR" has 18
        // characters and is padded with 5; a form of 22 still fits with 1; one of 23 or more gets
        // a line of its own. The test also keeps the subtraction below from wrapping around.
        if (form.size() + 1 > kSummaryColumn) {
            out += form + '\n' + indent;
        } else {
            out += form + std::string(kSummaryColumn - form.size(), ' ');
        }
        out += std::string(c.summary) + '\n' + indent + std::string(c.exits) + '\n';
    }
    return out;
}

std::string commandUsageText(const Command& c) {
    // commandForm begins with two spaces for the list; dropping one leaves the single space wanted
    // after the program's name.
    return "Usage: " + std::string(kProgram) + commandForm(c).substr(1) + "\n  " +
           std::string(c.summary) + "\n  " + std::string(c.exits) + "\n";
}

std::string versionText() {
    return std::string(kProgram) + ' ' + identity::kSwVersion + '\n';
}

// Turns the words into an Invocation without printing or running anything. A fresh Invocation is a
// Mistake, so a path that sets no other kind only has to supply the words for it.
TESSARON_HOT Invocation parseCommandLine(const std::vector<std::string>& args) {
    Invocation inv;
    if (args.empty()) {
        inv.mistake = "no command given";
        return inv;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        inv.kind = Invocation::Kind::Help;
        return inv;
    }
    if (first == "--version") {
        inv.kind = Invocation::Kind::Version;
        return inv;
    }
    for (const Command& c : commandTable()) {
        if (c.name != first) {
            continue;
        }
        // Set before the arguments are looked at, so that a mistake in them can still show this
        // command's usage.
        inv.command = &c;
        // "--" ends the options: what follows is an argument however it begins. --help or -h
        // before it asks for the command's usage.
        bool options = true;
        for (auto a = args.begin() + 1; a != args.end(); ++a) {
            // Only the first "--" is dropped. A second one is an ordinary argument, which a
            // command with ownArguments receives as "./--".
            if (options && *a == "--") {
                options = false;
                continue;
            }
            if (options && (*a == "--help" || *a == "-h")) {
                inv.kind = Invocation::Kind::CommandHelp;
                // Help wins over arguments already collected: "diff A --help" shows the usage and
                // keeps no "A".
                inv.arguments.clear();
                return inv;
            }
            // A command that reads its own options is given a path that begins with "-" after
            // "--" as "./-name": the same file, and never taken for an option.
            if (!options && c.ownArguments && !a->empty() && a->front() == '-') {
                inv.arguments.push_back("./" + *a);
            } else {
                inv.arguments.push_back(*a);
            }
        }
        const std::size_t want = c.arguments.size();
        // No count is checked for these rows, as their argument names include optional words such
        // as "[--port N]".
        if (c.ownArguments) {
            inv.kind = Invocation::Kind::Run;
        } else if (inv.arguments.size() < want) {
            // The number of arguments given is also the index of the first one lacking: "diff A"
            // has 1, so arguments[1] names "B" in the message.
            inv.mistake = std::string(c.name) + ": missing argument " +
                          std::string(c.arguments[inv.arguments.size()]);
        } else if (inv.arguments.size() > want) {
            // The first argument too many sits at index want: for "diff A B C" that is index 2,
            // "C". It is typed text, so it goes through printable before it is shown.
            inv.mistake = std::string(c.name) + ": unexpected argument '" +
                          util::printable(inv.arguments[want]) + "'";
        } else {
            inv.kind = Invocation::Kind::Run;
        }
        return inv;
    }
    // Reached only when no row has this name; command stays null, which sends the user to the
    // general help instead of one command's usage.
    inv.mistake = "unknown command '" + util::printable(first) + "'";
    return inv;
}

TESSARON_HOT int runCommandLine(const std::vector<std::string>& args) {
    const Invocation inv = parseCommandLine(args);
    switch (inv.kind) {
    case Invocation::Kind::Help:
        cli::out() << usageText();
        return 0;
    case Invocation::Kind::Version:
        cli::out() << versionText();
        return 0;
    case Invocation::Kind::CommandHelp:
        // CommandHelp is set only after a row was found, so the pointer is not null here.
        cli::out() << commandUsageText(*inv.command);
        return 0;
    case Invocation::Kind::Mistake:
        // The reason and where to read more, not the whole usage.
        cli::err() << kProgram << ": " << inv.mistake << '\n';
        // Null when no command was given or its name is unknown.
        if (inv.command != nullptr) {
            cli::err() << "Usage: " << kProgram << commandForm(*inv.command).substr(1) << " (see "
                       << kProgram << ' ' << inv.command->name << " --help)\n";
        } else {
            cli::err() << "See " << kProgram << " --help for the commands.\n";
        }
        return 2;
    case Invocation::Kind::Run:
        break;
    }
    // Only Run leaves the switch, and the parser sets Run only once command points at a row. The
    // row's own result becomes the exit status.
    return inv.command->run(inv.arguments);
}

} // namespace cli
