#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One headless command: its name, the names of the arguments it takes (all required), what
// it does and what it exits with, as the usage shows them, and what runs it. A new command is
// one more row of commandTable().
struct Command {
    std::string_view name;
    // As the usage shows them; required ones unless the command reads its own (options).
    std::vector<std::string_view> arguments;
    std::string_view summary;
    std::string_view exits;
    int (*run)(const std::vector<std::string>& arguments);
    // The exit status when standard output could not be written (2 where 1 is an answer).
    int outputFailure = 1;
    // The command takes options and checks its arguments itself.
    bool ownArguments = false;
};

std::span<const Command> commandTable();

// The usage text: the forms of the command line, then one entry per command with its exit
// statuses. Printed on standard output for --help, on standard error after a mistake.
std::string usageText();

// One command's usage: its form, what it does and its exit statuses. Printed on standard output
// for `tessaron-cli COMMAND --help`.
std::string commandUsageText(const Command& command);

// "tessaron-cli 1.400": the program's name and version.
std::string versionText();

// What the command line asks for, and the words that say what is wrong with it.
struct Invocation {
    enum class Kind { Run, Help, CommandHelp, Version, Mistake };
    Kind kind = Kind::Mistake;
    const Command* command = nullptr; // for Run and CommandHelp (and a Mistake of a known one)
    std::vector<std::string> arguments;
    std::string mistake; // for Mistake: one line, without the program's name
};

Invocation parseCommandLine(const std::vector<std::string>& args);

// Runs the whole program on `args` (argv without argv[0]); returns the exit status.
int runCommandLine(const std::vector<std::string>& args);

} // namespace cli
