// tessaron-cli: the configurator's headless commands.
#include "CommandTable.h"
#include "Output.h"

#include "platform/Console.h"

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    cli::prepareStandardStreams();
    std::vector<std::string> args = platform::commandLineArguments(argc, argv);
    if (!args.empty()) {
        args.erase(args.begin());
    }
    const int result = cli::runCommandLine(args);
    if (!cli::finishOutput()) {
        const cli::Invocation inv = cli::parseCommandLine(args);
        const int failure = inv.command != nullptr ? inv.command->outputFailure : 1;
        return std::max(result, failure);
    }
    return result;
}
