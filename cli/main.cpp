// tessaron-cli: the configurator's headless commands.
#include "CheckDali.h"
#include "lang/StringTable.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "Usage: tessaron-cli COMMAND [ARGUMENTS]\n"
                 "Commands:\n"
                 "  lang-template        print the built-in English table as a language file\n"
                 "  check CONFIG_DIR     check the documents of a configuration folder\n";
    return 2;
}

int langTemplate() {
    const std::string out = lang::englishTemplate();
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "lang-template" && argc == 2) {
        return langTemplate();
    }
    if (command == "check" && argc == 3) {
        const int result = checkDali(argv[2]);
        return result < 0 ? 0 : result;
    }
    return usage();
}
