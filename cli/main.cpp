// tessaron-cli: the configurator's headless commands.
#include "CommandTable.h"
#include "Output.h"

#include "dali/Numbers.h"
#include "platform/Console.h"
#include "platform/Locale.h"

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    cli::prepareStandardStreams();
    // The regional decimal symbol, read once for the command's life: a locale object made for
    // every number read takes the C library's locale lock, for which the threads of a fleet's
    // checks and builds would queue.
    dali::setDecimalSymbolSource([] {
        static const std::string symbol = platform::regionalDecimalSymbol();
        return symbol;
    });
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
