// tessaron-cli: the configurator's headless commands.
#include "CommandTable.h"
#include "Output.h"

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    cli::prepareStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int result = cli::runCommandLine(args);
    if (!cli::finishOutput()) {
        const cli::Invocation inv = cli::parseCommandLine(args);
        const int failure = inv.command != nullptr ? inv.command->outputFailure : 1;
        return std::max(result, failure);
    }
    return result;
}
