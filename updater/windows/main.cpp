// Ethernet_Update for Windows, built without Qt: the headless form only, which the configurator
// starts with --headless. Without it the program says that its window is not part of this
// build and sends nothing.
#include "Headless.h"

#include "platform/Console.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // The arguments in UTF-8, whatever the code page: a job file's name may be any name.
    std::vector<std::string> utf8 = platform::commandLineArguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& argument : utf8) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    updater::UpdaterArguments arguments;
    if (const auto status =
            updater::parseArguments(static_cast<int>(utf8.size()), utf8Argv.data(), arguments)) {
        return *status;
    }
    if (!arguments.headless) {
        std::cerr << "Ethernet_Update: this build has no window; run it with --headless\n";
        return updater::kExitUnusable;
    }
    return updater::headlessMain(arguments, utf8Argv[0] != nullptr ? utf8Argv[0] : "");
}
