// Ethernet_Update for Windows, built without Qt: the headless form only, which the configurator
// starts with --headless. Without it the program says that its window is not part of this
// build and sends nothing.
#include "Headless.h"

#include <iostream>

int main(int argc, char* argv[]) {
    updater::UpdaterArguments arguments;
    if (const auto status = updater::parseArguments(argc, argv, arguments)) {
        return *status;
    }
    if (!arguments.headless) {
        std::cerr << "Ethernet_Update: this build has no window; run it with --headless\n";
        return updater::kExitUnusable;
    }
    return updater::headlessMain(arguments, argv[0]);
}
